/*
 * Drives the customer list, form and details states without loading a view, on an AppFixture whose
 * navigator, dialogs and URL launcher record what the states ask for. List tests fill the
 * catalogue cache and read row ids back, while form and details tests pass their customer to the
 * constructor. Whatever steers an action, such as the connection type or a queued navigator
 * answer, has to be set before the action runs. Results that may arrive through the event loop are
 * awaited with QTRY checks, and only then are the remaining values compared.
 */
#include "customer/customerActivityState.h"
#include "customerDetails/customerDetailsActivityState.h"
#include "customers/customersActivityState.h"
#include "fixtures/appFixture.h"
#include "support/testMain.h"

#include <QTest>
#include <boost/json/serialize.hpp>

using namespace tovira;

namespace {

using Tone = CustomersActivityState::Tone;
using Move = RecordingNavigator::Move;

// Fields not named here keep their defaults. Amount and discount fall back to "0", so a test
// spells them out only when its result depends on them.
Customer customer(const QString &id, const QString &name, const QString &tel, const QString &card,
                  const QString &amount = QStringLiteral("0"),
                  const QString &discount = QStringLiteral("0")) {
    Customer made;
    made.id = id;
    made.name = name;
    made.tel = tel;
    made.card = card;
    made.amount = amount;
    made.discount = discount;
    return made;
}

// Ivan, Olena, Petro and Maria, in that order.
void fillCustomers(Config &config) {
    // The digits "067" occur once in each of the last three customers, each time in a different
    // field: phone, name, card. Changing one of these texts changes what the search rows below
    // prove.
    config.catalogue.putCustomers({customer("1", "Іван Петренко", "0501112233", "CARD-1", "120"),
                                   customer("2", "Олена Коваль", "0671234567", "", "-15.50"),
                                   customer("3", "Петро 067", "0939998877", "", "0.00"),
                                   customer("4", "Марія", "0441110000", "A-0670", "abc")});
}

} // namespace

// QTest runs each slot as a test. A slot ending in _data fills the table for the slot it is named
// after, which then runs once per row, so the two names must change together.
class CustomersStateTest : public QObject {
    Q_OBJECT

private slots:
    void searchRows_data();
    void searchRows();
    void amountTones_data();
    void amountTones();
    void rowsFollowTheCache();
    void chooseModeAnswersTheCustomer();
    void browsingOpensDetails();
    void reloadWithoutNetworkKeepsTheCache();
    void reloadFailureKeepsTheCache();
    void formTexts_data();
    void formTexts();
    void formChecks_data();
    void formChecks();
    void detailsTexts();
    void detailsEditRoad_data();
    void detailsEditRoad();
};

void CustomersStateTest::searchRows_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty: everyone, cache order") << "" << QStringList{"1", "2", "3", "4"};
    // Customer 2 matches by phone 0671234567, 3 by the name "Петро 067" and 4 by card A-0670. If
    // one field dropped out of the search, exactly one id would go missing.
    QTest::newRow("phone, then name, then card") << "067" << QStringList{"2", "3", "4"};
    // Needs case folding beyond ASCII; the card row below would still pass without it.
    QTest::newRow("upper-case Ukrainian") << "ІВАН" << QStringList{"1"};
    QTest::newRow("mixed case inside") << "оЛЕН" << QStringList{"2"};
    QTest::newRow("card case ignored") << "card-1" << QStringList{"1"};
    QTest::newRow("nobody") << "zzz" << QStringList{};
}

void CustomersStateTest::searchRows() {
    QFETCH(QString, search);
    QFETCH(QStringList, ids);
    AppFixture app;
    fillCustomers(app.config);
    CustomersActivityState state(app.context, {});
    state.setSearchText(search);
    QCOMPARE(state.rowIds(), ids);
}

// The tone follows the value, not the spelling: "0" and "0.00" are both Hidden. Text that is no
// number, the empty one included, is Plain and is not taken for zero.
void CustomersStateTest::amountTones_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<Tone>("tone");
    QTest::newRow("0") << "0" << Tone::Hidden;
    QTest::newRow("0.00") << "0.00" << Tone::Hidden;
    QTest::newRow("-15.50") << "-15.50" << Tone::Minus;
    QTest::newRow("120") << "120" << Tone::Plus;
    QTest::newRow("0.01") << "0.01" << Tone::Plus;
    QTest::newRow("no number") << "abc" << Tone::Plain;
    QTest::newRow("empty") << "" << Tone::Plain;
}

void CustomersStateTest::amountTones() {
    QFETCH(QString, amount);
    QFETCH(Tone, tone);
    QCOMPARE(CustomersActivityState::amountTone(amount), tone);
}

// A customer added to the cache (the reload after a save) shows without anyone asking for a redraw.
void CustomersStateTest::rowsFollowTheCache() {
    AppFixture app;
    // Built while the cache is still empty, so the row checked below can only come from the state
    // following the later change.
    CustomersActivityState state(app.context, {.choose = true});
    QVERIFY(state.showsAddButton());
    app.config.catalogue.putCustomers({customer("9", "Нова", "0500000000", "")});
    QCOMPARE(state.rowIds(), QStringList{"9"});
    QVERIFY(!state.showsAddButton());
    const QVariantMap row = state.rows().first().toMap();
    QCOMPARE(row.value("name").toString(), QStringLiteral("Нова"));
    // The helper's default amount "0" has the tone Hidden, which the row hands out as an empty
    // text.
    QCOMPARE(row.value("tone").toString(), QString());
}

void CustomersStateTest::chooseModeAnswersTheCustomer() {
    AppFixture app;
    fillCustomers(app.config);
    CustomersActivityState state(app.context, {.choose = true});
    state.tapCustomer("2");
    // Checked before first(), which must not be called on an empty list; a failed QCOMPARE leaves
    // the test here.
    QCOMPARE(app.navigator.steps.size(), 1);
    const RecordingNavigator::Step step = app.navigator.steps.first();
    QCOMPARE(step.move, Move::Pop);
    QVERIFY(step.value.has_value());
    QCOMPARE(step.value->value<Customer>(), *app.config.catalogue.customers().find("2"));
}

// Without choose, the same tap opens the details instead of answering. Adding opens the form with
// no customer in its arguments, which is what makes it a form for a new one.
void CustomersStateTest::browsingOpensDetails() {
    AppFixture app;
    fillCustomers(app.config);
    CustomersActivityState state(app.context, {});
    state.tapCustomer("3");
    state.addCustomer();
    QCOMPARE(app.navigator.steps.size(), 2);
    QCOMPARE(app.navigator.steps[0].id, ScreenId::CustomerDetails);
    QCOMPARE(app.navigator.steps[0].args.value<CustomerDetailsArgs>().customer.name,
             QStringLiteral("Петро 067"));
    QCOMPARE(app.navigator.steps[1].id, ScreenId::Customer);
    QVERIFY(!app.navigator.steps[1].args.value<CustomerFormArgs>().customer);
}

void CustomersStateTest::reloadWithoutNetworkKeepsTheCache() {
    AppFixture app;
    fillCustomers(app.config);
    app.connectivity.type = ConnectionType::None;
    CustomersActivityState state(app.context, {});
    // Set so that the end of the test can show the failed reload leaves the search alone.
    state.setSearchText("Іван");
    state.refresh();
    QTRY_VERIFY(!app.dialogs.shown.isEmpty());
    QCOMPARE(app.dialogs.shown.first().title, QStringLiteral("Помилка мережі"));
    QVERIFY(!state.loading());
    QVERIFY(!state.refreshing());
    // Counted in the catalogue because the search text narrows the rows to one.
    QCOMPARE(app.config.catalogue.customers().size(), 4);
    QCOMPARE(state.searchText(), QStringLiteral("Іван"));
}

// The fixture's back office is a closed port: the transfer-error dialog, and nothing lost.
void CustomersStateTest::reloadFailureKeepsTheCache() {
    AppFixture app;
    fillCustomers(app.config);
    CustomersActivityState state(app.context, {});
    state.refresh();
    // A real connection attempt has to fail first, hence the wide limit; the wait ends as soon as
    // the dialog is recorded.
    QTRY_VERIFY_WITH_TIMEOUT(!app.dialogs.shown.isEmpty(), 20000);
    QCOMPARE(app.dialogs.shown.first().title, QStringLiteral("Помилка передачі данних ..."));
    QVERIFY(!state.loading());
    QVERIFY(!state.refreshing());
    QCOMPARE(state.rowIds(), (QStringList{"1", "2", "3", "4"}));
}

void CustomersStateTest::formTexts_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    // In the order name, phone, discount, card. The JSON has the discount before the phone.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("query"); // what "Зберегти" sends, unchanged
    QTest::newRow("new")
        << false << "Новий клієнт"
        << "Додати" << QStringList{"", "", "", ""}
        << QByteArray(R"({"client_name":"","client_discount":"","client_tel":"","client_card":""})");
    // An edit names the customer: a changed phone must not make a second one.
    QTest::newRow("edit") << true << "Олена Коваль"
                          << "Зберегти" << QStringList{"Олена Коваль", "0671234567", "7", "CARD-7"}
                          << QByteArray(
                                 R"({"client_name":"Олена Коваль","client_discount":"7",)"
                                 R"("client_tel":"0671234567","client_card":"CARD-7","client_id":"2"})");
}

void CustomersStateTest::formTexts() {
    QFETCH(bool, editing);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    AppFixture app;
    CustomerFormArgs args;
    if (editing)
        args.customer = customer("2", "Олена Коваль", "0671234567", "CARD-7", "0", "7");
    CustomerActivityState form(app.context, args);
    QCOMPARE(form.title(), title);
    QCOMPARE(form.buttonText(), button);
    QCOMPARE((QStringList{form.name(), form.tel(), form.discount(), form.card()}), fields);
    // Compares the serialized bytes, so the order of the keys counts as well as their values. A
    // new customer has no client_id at all, not an empty one.
    QTEST(QByteArray::fromStdString(boost::json::serialize(form.saveQuery())), "query");
}

// What stops a save before anything is sent; with a phone of blanks the request goes out (and fails
// at the fixture's closed port with the refusal's dialog, the form left open).
void CustomersStateTest::formChecks_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("title");
    // The phone is empty here too, so both checks would object; the title shows that the
    // connection is looked at first.
    QTest::newRow("offline before the phone") << false << ""
                                              << "Помилка мережі";
    QTest::newRow("empty phone") << true << ""
                                 << "Введіть номер телефону";
    // Three blanks get past the empty-phone check, so the phone is not trimmed before it.
    QTest::newRow("blanks are a phone") << true << "   "
                                        << "Помилка";
}

void CustomersStateTest::formChecks() {
    QFETCH(bool, online);
    QFETCH(QString, tel);
    QFETCH(QString, title);
    AppFixture app;
    app.connectivity.type = online ? ConnectionType::Wifi : ConnectionType::None;
    CustomerActivityState form(app.context, {});
    form.setName("Без телефону");
    form.setTel(tel);
    form.save();
    QTRY_VERIFY_WITH_TIMEOUT(!app.dialogs.shown.isEmpty(), 20000);
    QCOMPARE(app.dialogs.shown.first().title, title);
    // No step at all means the form was not closed, and the name below shows its input was kept.
    QVERIFY(app.navigator.steps.isEmpty());
    QCOMPARE(form.name(), QStringLiteral("Без телефону"));
}

void CustomersStateTest::detailsTexts() {
    AppFixture app;
    CustomerDetailsActivityState details(app.context, {customer("5", "Без телефону", "", "", "0", "5")});
    QCOMPARE(details.discountText(), QStringLiteral("5 %"));
    QVERIFY(!details.hasPhone());
    QCOMPARE(details.card(), QString());
    details.setActiveTabIndex(1);
    QCOMPARE(details.tabIndex(), 1);
    // Index 2 is refused and the tab stays at 1, not moved to a nearest valid one.
    details.setActiveTabIndex(2);
    QCOMPARE(details.tabIndex(), 1);
    details.call();
    QTRY_COMPARE(app.urlLauncher.launched.size(), 1);
    // An empty phone leaves just the scheme, with nothing after the colon.
    QCOMPARE(app.urlLauncher.launched.first(), QUrl(QStringLiteral("tel:")));
}

// A saved form closes the details with ""; a form left by back keeps them.
void CustomersStateTest::detailsEditRoad_data() {
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << true;
    QTest::newRow("back") << false;
}

void CustomersStateTest::detailsEditRoad() {
    QFETCH(bool, saved);
    AppFixture app;
    const Customer shown = customer("5", "Іван", "0501112233", "C-5", "0", "5");
    // The queued answer is what the opened form gives back. It is a result holding an empty text,
    // which differs from no result; with nothing queued the form counts as left by back.
    if (saved)
        app.navigator.answers.append(ScreenResult(QVariant::fromValue(QString())));
    CustomerDetailsActivityState details(app.context, {shown});
    details.edit();
    QCOMPARE(app.navigator.steps.first().id, ScreenId::Customer);
    QCOMPARE(app.navigator.steps.first().args.value<CustomerFormArgs>().customer, std::optional(shown));
    // Read straight after edit() with no wait, so the fixture's navigator must answer at once.
    // Saved gives two steps, the form opened and the details popped; back gives only the first.
    QCOMPARE(app.navigator.steps.size(), saved ? 2 : 1);
    if (saved) {
        QCOMPARE(app.navigator.steps.last().move, Move::Pop);
        QCOMPARE(app.navigator.steps.last().value, ScreenResult(QVariant::fromValue(QString())));
    }
}

// Q_OBJECT stands in a .cpp file, so moc's output has to be included below under this source's own
// name.
TOVIRA_TEST_GUILESS_MAIN(CustomersStateTest)
#include "tst_customersState.moc"
