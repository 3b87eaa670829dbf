// The dashboard's drawer: its header, the screens and web pages its entries open, and sign-out, through
// the drawer's state that the dashboard makes, over the doubles and against the local back office.
#include "catalogue/catalogueLoader.h"
#include "dashboard/signOut.h"
#include "fixtures/products.h"
#include "fixtures/tillFixture.h"
#include "sales/cardLedger.h"
#include "sales/cashJournal.h"
#include "sales/saleJournal.h"
#include "start/myHomePageState.h"
#include "support/testMain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

namespace {

// Nothing listens there: requests fail at once without leaving the machine.
const QUrl closedBackOffice(QStringLiteral("http://127.0.0.1:9"));
// The operation name as the network double records it. The sign-out tests look for it to learn
// whether the back office was told.
const QString logoutOperation = QStringLiteral("users/account_logout");

// Builds the user that a sign-in would bring. The identity is fixed and only the terminal's fields
// vary, so a test states just what it checks. All four parameters are strings, so swapped
// arguments still compile: the order is number, label, address, fiscal mode.
User userAt(const QString &terminalNo, const QString &label, const QString &address,
            const QString &fiscalMode) {
    User user;
    user.id = QStringLiteral("u7");
    user.orgId = QStringLiteral("o3");
    user.cashiername = QStringLiteral("Олена Коваль");
    user.currentTerminal.terminalNo = terminalNo;
    user.currentTerminal.label = label;
    user.currentTerminal.address.label = address;
    user.currentTerminal.fiscalMode = fiscalMode;
    return user;
}

// One product shared by the catalogue and the cart, so both hold the same code p1. Flags and
// prices are text here, "0" for the weight flag and "25.50" for the price. Designated initialisers
// must keep the order in which Product declares its members.
Product pieceProduct() {
    return Product{.code = QStringLiteral("p1"),
                   .name = QStringLiteral("Хліб"),
                   .is_weight = QStringLiteral("0"),
                   .priceRetailUAH = QStringLiteral("25.50")};
}

// A cashier at work: session, caches, every kind of preference and goods in the cart with a customer.
void fillWorkingTill(TillFixture &till, const std::optional<QString> &storedKey) {
    // The session gets a value in each field that signOutKeepsOnlyTheKey later expects to be
    // empty. A field left blank here would pass that check without sign-out having cleared
    // anything.
    till.config.applyUser(userAt(QStringLiteral("17"), QStringLiteral("Каса 1"),
                                 QStringLiteral("вул. Садова, 3"), QStringLiteral("1")));
    till.config.catalogue.putProduct(pieceProduct());
    till.config.catalogue.replaceCategories({Category{QStringLiteral("c1"), QStringLiteral("Хліб")}});
    Customer customer;
    customer.id = QStringLiteral("k1");
    customer.name = QStringLiteral("Іван");
    till.config.catalogue.putCustomers({customer});
    // An absent key leaves no entry at all, which differs from an entry holding an empty string.
    // The row without a stored key depends on that difference.
    if (storedKey)
        till.preferences.values.insert(prefKeys::authKey, *storedKey);
    // These three entries exist to be erased. After a sign-out the preferences are compared as a
    // whole map, so any one of them left behind fails the test.
    till.preferences.values.insert(prefKeys::username, QStringLiteral("cashier@shop.ua"));
    // Sign-out has to drop this view mode too: signOutKeepsOnlyTheKey ends by expecting a new
    // dashboard to start in the grid.
    till.preferences.values.insert(prefKeys::grid, QStringLiteral("0"));
    till.preferences.values.insert(prefKeys::printBinded, QStringLiteral("true"));
}

// Kept apart from fillWorkingTill because goods in the cart decide whether sign-out asks the
// cashier first. The customer is the same k1 that fillWorkingTill puts in the catalogue's cache,
// but chosen for the sale, so cache and sale have to be cleared separately.
void putGoods(TillFixture &till) {
    till.config.sale.addProduct(pieceProduct());
    Customer customer;
    customer.id = QStringLiteral("k1");
    customer.name = QStringLiteral("Іван");
    till.config.sale.applyCustomer(customer);
}

// Tells whether the request has been recorded so far, not how it ended. Callers that expect it
// poll with QTRY_VERIFY, because it may go out after logout() has returned.
bool sentLogout(const TillFixture &till) {
    return till.network.operations.contains(logoutOperation);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Each test makes its own fixture, so no session, cart or journal carries
// over from one test or row to the next.
class TestDrawer : public QObject {
    Q_OBJECT
private slots:
    void headerLines_data();
    void headerLines();
    void entriesOpenTheirScreens_data();
    void entriesOpenTheirScreens();
    void cabinetPages_data();
    void cabinetPages();
    void signOutKeepsOnlyTheKey_data();
    void signOutKeepsOnlyTheKey();
    void declinedSignOutKeepsEverything();
    void journalSurvivesSignOut();
    void badgeCountsWhatIsOpen();
    void closedCatalogueReloadsTheGoods();
    void nextSignInStartsAfresh();
    void answersArrivingAfterSignOutAreNotStored_data();
    void answersArrivingAfterSignOutAreNotStored();
};

// The first three columns are what the session is given, the last three what the header must show.
// The terminal line ends in a space when there is a label, and the address is wrapped in brackets
// when there is one; the expected texts include both.
void TestDrawer::headerLines_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("fiscalMode");
    QTest::addColumn<QString>("terminalLine");
    QTest::addColumn<QString>("addressLine");
    QTest::addColumn<bool>("fiscal");

    QTest::newRow("fiscal register with address") << "Каса 1"
                                                  << "вул. Садова, 3"
                                                  << "1"
                                                  << "Каса 1 "
                                                  << "(вул. Садова, 3)" << true;
    QTest::newRow("no address, non-fiscal") << "Каса 2"
                                            << ""
                                            << "0"
                                            << "Каса 2 "
                                            << "" << false;
    // A label holding the word null is treated as no label, so the line is empty without even the
    // trailing space. The empty fiscal mode in this row also shows that a missing mode counts as
    // fiscal.
    QTest::newRow("label that is the text null") << "null"
                                                 << "пл. Ринок, 1"
                                                 << ""
                                                 << ""
                                                 << "(пл. Ринок, 1)" << true;
    // With the rows above, this fixes the rule for the mode: "0" alone gives false, while "1", "2"
    // and an empty text all give true.
    QTest::newRow("any other mode counts as fiscal") << "Каса"
                                                     << ""
                                                     << "2"
                                                     << "Каса "
                                                     << "" << true;
}

// The drawer and the spy exist before the user is applied, so the single expected signal covers
// applyUser() and refresh() together. A drawer that also announced the session change by itself
// would give two.
void TestDrawer::headerLines() {
    QFETCH(QString, label);
    QFETCH(QString, address);
    QFETCH(QString, fiscalMode);
    TillFixture till(closedBackOffice);
    const auto state = till.dashboard(false);
    DashBoardDrawerState *drawer = state->drawer();
    QSignalSpy redrawn(drawer, &DashBoardDrawerState::changed);
    till.config.applyUser(userAt(QStringLiteral("17"), label, address, fiscalMode));
    // The drawer reads the session again as it opens.
    drawer->refresh();
    QCOMPARE(redrawn.count(), 1);
    QCOMPARE(drawer->cashierName(), QStringLiteral("Олена Коваль"));
    // QTEST compares with the current row's column of that name, which is why the expected values
    // are not fetched above.
    QTEST(drawer->terminalLine(), "terminalLine");
    QTEST(drawer->addressLine(), "addressLine");
    QTEST(drawer->fiscal(), "fiscal");
}

// The entries are given as method names, so one test body can call them all through the
// meta-object. The arguments travel as QVariant because the screens take different types, NoArgs
// or CustomersArgs.
void TestDrawer::entriesOpenTheirScreens_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<ScreenId>("screen");
    QTest::addColumn<QVariant>("args");

    QTest::newRow("Зміна") << QByteArray("openShift") << ScreenId::Shift << QVariant::fromValue(NoArgs{});
    QTest::newRow("Чеки") << QByteArray("openSales") << ScreenId::Sales << QVariant::fromValue(NoArgs{});
    // The drawer opens the customers to look through, not to pick one for the sale, hence choose
    // is false. The screen id alone would not reveal the difference.
    QTest::newRow("Клієнти, for browsing") << QByteArray("openCustomers") << ScreenId::Customers
                                           << QVariant::fromValue(CustomersArgs{.choose = false});
    QTest::newRow("Каталог") << QByteArray("openProducts") << ScreenId::Products
                             << QVariant::fromValue(NoArgs{});
}

void TestDrawer::entriesOpenTheirScreens() {
    QFETCH(QByteArray, entry);
    QFETCH(ScreenId, screen);
    QFETCH(QVariant, args);
    TillFixture till(closedBackOffice);
    // The connection is reported as down, and each entry must still push its screen.
    till.connectivity.up = [] { return false; };
    const auto state = till.dashboard(false);
    // invokeMethod returns false when the drawer has no invokable method of that name without
    // arguments, so a misspelt entry fails here. Both sides live on one thread, so the call runs
    // directly and the recorded step can be read straight after it.
    QVERIFY(QMetaObject::invokeMethod(state->drawer(), entry.constData()));
    // Guards the first() below, which must not be called on an empty list. QVERIFY leaves the test
    // when it fails.
    QVERIFY(!till.navigator.steps.isEmpty());
    const RecordingNavigator::Step &step = till.navigator.steps.first();
    QCOMPARE(step.move, RecordingNavigator::Move::Push);
    QCOMPARE(step.id, screen);
    QCOMPARE(step.args, args);
    QVERIFY(till.urlLauncher.launched.isEmpty());
}

void TestDrawer::cabinetPages_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("cabinet");
    QTest::addColumn<QString>("terminalNo");
    QTest::addColumn<QUrl>("page");

    QTest::newRow("Кабінет") << QByteArray("openCabinet") << "http://127.0.0.1:8090"
                             << "17" << QUrl("http://127.0.0.1:8090/reports");
    QTest::newRow("Налаштування каси") << QByteArray("openTerminalSettings") << "http://127.0.0.1:8090"
                                       << "17" << QUrl("http://127.0.0.1:8090/terminals/view/17");
    // The cabinet's own path has to survive: /cab plus terminals/view/4021 gives
    // /cab/terminals/view/4021. Resolving an absolute path against the base address would drop
    // /cab, which the rows with a bare host could not show.
    QTest::newRow("cabinet under a path") << QByteArray("openTerminalSettings") << "http://127.0.0.1:8090/cab"
                                          << "4021" << QUrl("http://127.0.0.1:8090/cab/terminals/view/4021");
}

void TestDrawer::cabinetPages() {
    QFETCH(QByteArray, entry);
    QFETCH(QString, cabinet);
    QFETCH(QString, terminalNo);
    QFETCH(QUrl, page);
    TillFixture till(closedBackOffice);
    // The cabinet address and the terminal number are the inputs of the expected page, so both are
    // in place before the entry is invoked.
    till.settings.cabinetUrl = QUrl(cabinet);
    till.config.applyUser(userAt(terminalNo, QStringLiteral("Каса"), QString(), QStringLiteral("1")));
    const auto state = till.dashboard(false);
    QVERIFY(QMetaObject::invokeMethod(state->drawer(), entry.constData()));
    // Comparing the whole list checks the address and also that the page was opened once. The
    // macro keeps polling, so the launch may happen after the entry has returned.
    QTRY_COMPARE(till.urlLauncher.launched, QList<QUrl>{page});
    // The drawer stays over the dashboard: no screen moves.
    QVERIFY(till.navigator.steps.isEmpty());
}

// Covers both ways to a completed sign-out, without a question and with an agreed one, and a
// device that has no key yet. In that last row keptKey is empty because an entry with an empty
// text is expected, not a missing entry.
void TestDrawer::signOutKeepsOnlyTheKey_data() {
    QTest::addColumn<std::optional<QString>>("storedKey");
    QTest::addColumn<bool>("goods");
    QTest::addColumn<QString>("keptKey");

    QTest::newRow("empty cart, key kept")
        << std::optional<QString>(QStringLiteral("dev-key-1")) << false << "dev-key-1";
    QTest::newRow("goods, cashier agrees")
        << std::optional<QString>(QStringLiteral("dev-key-2")) << true << "dev-key-2";
    QTest::newRow("no key stored: an empty one is written") << std::optional<QString>() << false << "";
}

// Signs out and checks what is left, then starts the home page on the same till to show that the
// leftovers are enough for the next start. The back office is unreachable here, so sign-out has to
// finish although its request fails.
void TestDrawer::signOutKeepsOnlyTheKey() {
    QFETCH(std::optional<QString>, storedKey);
    QFETCH(bool, goods);
    QFETCH(QString, keptKey);
    TillFixture till(closedBackOffice);
    fillWorkingTill(till, storedKey);
    // The client's key may have drifted; the stored one is what the device is known by.
    till.api.authKey = QStringLiteral("stale");
    if (goods)
        putGoods(till);
    // The answer for the question about the goods. With an empty cart no dialog is shown, and the
    // answer stays unused.
    till.dialogs.answers = {true};
    const auto state = till.dashboard(false);

    // The local checks that follow do not wait, so preferences, session, caches and cart must be
    // cleared by the time logout() returns. The request to the back office is the one part that is
    // polled for.
    state->drawer()->logout();

    QCOMPARE(till.dialogs.shown.size(), goods ? 1 : 0);
    if (goods)
        QVERIFY(till.dialogs.shown.first().twoButtons);
    // The whole map is compared, so an extra entry fails as surely as a lost key. In the row
    // without a stored key the map still has one entry, the key with an empty value.
    QCOMPARE(till.preferences.values, (QHash<QString, QString>{{prefKeys::authKey, keptKey}}));
    // The sign-out request goes with the stored key, not the client's drifted one; none when none was stored.
    QCOMPARE(till.api.authKey, storedKey);
    const Session &session = till.config.session;
    QVERIFY(session.cashierName().isEmpty() && session.userId().isEmpty() && session.orgId().isEmpty());
    QVERIFY(session.terminalNo().isEmpty() && session.terminalLabel().isEmpty());
    QVERIFY(session.terminalAddress().isEmpty() && session.fiscalMode().isEmpty());
    QVERIFY(till.config.catalogue.products().isEmpty());
    QVERIFY(till.config.catalogue.categories().isEmpty());
    QVERIFY(till.config.catalogue.customers().isEmpty());
    QVERIFY(till.config.sale.isEmpty());
    QVERIFY(!till.config.sale.selectedCustomer());
    // A single ReplaceAll step means that no earlier screen is left to go back to.
    QCOMPARE(till.navigator.steps.size(), 1);
    QCOMPARE(till.navigator.steps.first().move, RecordingNavigator::Move::ReplaceAll);
    QCOMPARE(till.navigator.steps.first().id, ScreenId::Login);
    QTRY_VERIFY(sentLogout(till));

    // The next start finds no cashier and opens sign-in, the device still known by its key.
    till.navigator.steps.clear();
    MyHomePageState home(till.context);
    // Runs the event loop until the route has been decided, so the recorded step is complete when
    // it is checked.
    QCoro::waitFor(home.route());
    QCOMPARE(till.navigator.steps.size(), 1);
    QCOMPARE(till.navigator.steps.first().id, ScreenId::Login);
    // The key now comes from the preferences. In the row without a stored key the client held no
    // value after sign-out, but here it holds an empty string, the one that sign-out wrote.
    QCOMPARE(till.api.authKey, std::optional<QString>(keptKey));
    // The view mode went with the preferences: the next dashboard starts in the grid.
    const auto next = till.dashboard(false);
    next->start();
    QVERIFY(next->isGrid());
}

void TestDrawer::declinedSignOutKeepsEverything() {
    TillFixture till(closedBackOffice);
    fillWorkingTill(till, QStringLiteral("dev-key"));
    putGoods(till);
    // Both copies are taken before the question, so the comparisons below are with the state at
    // that moment and not with a live reference to it.
    const QHash<QString, QString> preferences = till.preferences.values;
    const auto cart = till.config.sale.cart();
    till.dialogs.answers = {false};
    const auto state = till.dashboard(false);

    // A refusal must leave before anything is touched: preferences, session, caches and cart stay
    // as they were, no screen moves and no request is recorded.
    state->drawer()->logout();

    QCOMPARE(till.dialogs.shown.size(), 1);
    QVERIFY(till.dialogs.shown.first().twoButtons);
    QCOMPARE(till.preferences.values, preferences);
    QCOMPARE(till.config.session.cashierName(), QStringLiteral("Олена Коваль"));
    QCOMPARE(till.config.session.terminalNo(), QStringLiteral("17"));
    QCOMPARE(till.config.catalogue.products().size(), 1);
    QCOMPARE(till.config.catalogue.customers().size(), 1);
    QCOMPARE(till.config.sale.cart(), cart);
    QVERIFY(till.config.sale.selectedCustomer());
    QVERIFY(till.navigator.steps.isEmpty());
    QVERIFY(!sentLogout(till));
}

// Sign-out clears what belongs to the cashier, but money still in doubt belongs to the till. One
// sale without an answer and one approved card payment without a check have to outlast it.
void TestDrawer::journalSurvivesSignOut() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The context gets plain pointers to the journal and the ledger. They are declared before the
    // till and so destroyed after it, and the folder that holds their files goes last.
    SaleJournal journal(folder.filePath("sales"));
    CardLedger cards(folder.filePath("cards"));
    TillFixture till(closedBackOffice);
    till.context.saleJournal = &journal;
    till.context.cardLedger = &cards;
    fillWorkingTill(till, QStringLiteral("dev-key"));
    const SaleMap sale{
        {"sale_id", "s-1"}, {"total", "25.50"}, {"payments", R"([{"pay_code":"0","value":"25.50"}])"}};
    const std::optional<JournalEntry> sending = journal.begin(sale);
    const std::optional<CardAttempt> request = cards.request(CardRequest{.saleId = "s-2",
                                                                         .module = "pos_terminal_privat",
                                                                         .cents = 2550,
                                                                         .isRefund = false,
                                                                         .reference = QString(),
                                                                         .cashier = QString(),
                                                                         .sale = sale});
    // Both are optionals that are dereferenced below, so a record that could not be written ends
    // the test here.
    QVERIFY(sending && request);
    QVERIFY(cards.approve(request->id, QStringLiteral("634923266831"), {}));
    const auto state = till.dashboard(false);

    state->drawer()->logout();

    QCOMPARE(till.navigator.steps.last().id, ScreenId::Login);
    // Compares the complete entry, so the sale must be unresolved and also unchanged by the
    // sign-out.
    QCOMPARE(journal.unresolved(), QList<JournalEntry>{*sending});
    QCOMPARE(cards.approvedWithoutCheck("s-2")->reference, QStringLiteral("634923266831"));
}

// The badge follows every record the till writes: a card charged without a check and a cash entry
// whose answer was lost count until each is settled.
void TestDrawer::badgeCountsWhatIsOpen() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SaleJournal journal(folder.filePath("sales"));
    CardLedger cards(folder.filePath("cards"));
    CashJournal cash(folder.filePath("cash"));
    TillFixture till(closedBackOffice);
    till.context.saleJournal = &journal;
    till.context.cardLedger = &cards;
    till.context.cashJournal = &cash;
    fillWorkingTill(till, QStringLiteral("dev-key"));
    const auto state = till.dashboard(false);
    DashBoardDrawerState &drawer = *state->drawer();
    // Refreshes before it reads, so each count reflects the records as they stand at that step.
    // The expected course is 0, 1, 2, 2, 1, 0.
    const auto badge = [&drawer] {
        drawer.refresh();
        return drawer.openPayments();
    };
    QCOMPARE(badge(), 0);
    const std::optional<CardAttempt> request =
        cards.request(CardRequest{.saleId = "s-2",
                                  .module = "pos_terminal_privat",
                                  .cents = 2550,
                                  .isRefund = false,
                                  .reference = QString(),
                                  .cashier = QString(),
                                  .sale = SaleMap{{"sale_id", "s-2"}}});
    QVERIFY(request);
    // The request counts from the moment it is written, before the terminal has answered, since
    // the card may already have been charged.
    QCOMPARE(badge(), 1);
    const std::optional<CashEntry> deposit = cash.begin(CashEntry::Kind::Deposit, 10000, CashTotals{});
    QVERIFY(deposit);
    QCOMPARE(badge(), 2);
    // Approval settles the charge but not the missing check, so the card still counts and the
    // badge stays at 2.
    QVERIFY(cards.approve(request->id, QStringLiteral("634923266831"), {}));
    QCOMPARE(badge(), 2);
    // The check is attached through the sale's id, not the request's. This closes the card attempt
    // and leaves the deposit as the one open record.
    cards.attachCheckToSale(QStringLiteral("s-2"), QStringLiteral("g-1"));
    QCOMPARE(badge(), 1);
    QVERIFY(cash.markDone(deposit->id, QStringLiteral("the shift shows it")));
    QCOMPARE(badge(), 0);
}

void TestDrawer::closedCatalogueReloadsTheGoods() {
    DashboardFixture shop;
    QVERIFY(shop.signIn());
    const auto state = shop.openLoaded();
    QVERIFY(state);
    // Forgets the requests of the first load. Otherwise the catalogue request awaited below would
    // be found at once and prove nothing about the reload.
    shop.till.network.operations.clear();
    QSignalSpy loading(state.get(), &DashBoardActivityState::loadingChanged);

    state->drawer()->openProducts();

    QCOMPARE(shop.till.navigator.steps.last().id, ScreenId::Products);
    // The request is awaited before the end of loading. In the other order loading() could still
    // be false because the reload had not begun.
    QTRY_VERIFY(shop.till.network.operations.contains(QStringLiteral("catalog/catalog")));
    QTRY_VERIFY(!state->loading());
    // The overlay came up for the reload and went again.
    QVERIFY(loading.count() >= 2);
    QVERIFY(shop.product(QStringLiteral("Яблука Гала")));
}

void TestDrawer::nextSignInStartsAfresh() {
    DashboardFixture shop;
    QTemporaryDir folder;
    SaleJournal journal(folder.path());
    shop.till.context.saleJournal = &journal;
    QVERIFY(shop.signIn());
    auto state = shop.openLoaded();
    QVERIFY(state);
    // Taken from the catalogue and used before sign-out, which empties the catalogue.
    const Product *apples = shop.product(QStringLiteral("Яблука Гала"));
    QVERIFY(apples);
    shop.till.config.sale.putLine(apples->code, QStringLiteral("1.000"));
    QVERIFY(!shop.till.config.catalogue.customers().isEmpty());
    shop.till.config.sale.applyCustomer(shop.till.config.catalogue.customers().values().first());
    // A sale that left just before sign-out and whose answer never came.
    // Sent an hour ago, so the back office's time to issue it has passed.
    const SaleMap lost{
        {"sale_id", "s-lost"}, {"total", "99.99"}, {"payments", R"([{"pay_code":"0","value":"99.99"}])"}};
    QVERIFY(journal.begin(lost, QDateTime::currentDateTimeUtc().addSecs(-3600)));
    shop.till.dialogs.answers = {true};

    state->drawer()->logout();
    // The old dashboard is destroyed before the test polls again, so whatever is left of the
    // sign-out has to go through without it.
    state.reset();
    QTRY_VERIFY(shop.till.network.operations.contains(logoutOperation));
    QCOMPARE(shop.till.preferences.keys(), QStringList{prefKeys::authKey});
    // The lost sale is still unresolved after sign-out. Without this check, the empty list at the
    // end could just as well mean that the record had been thrown away.
    QCOMPARE(journal.unresolved().size(), 1);

    shop.till.dialogs.shown.clear();
    QVERIFY(shop.signIn());
    state = shop.openLoaded();
    QVERIFY(state);
    QVERIFY(shop.till.config.sale.isEmpty());
    QVERIFY(!shop.till.config.sale.selectedCustomer());
    QCOMPARE(shop.till.config.session.cashierName().isEmpty(), false);
    // The lost sale is looked up at this sign-in's load, not dropped with the earlier session.
    QTRY_VERIFY(journal.unresolved().isEmpty());
}

// Each row names the request that one loader sends, and the test below picks the loader by the
// same text. A new row needs its own branch there, because a name it does not recognise falls
// through to the customers.
void TestDrawer::answersArrivingAfterSignOutAreNotStored_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("user") << "users/get_user_by_token";
    QTest::newRow("goods") << "catalog/catalog";
    QTest::newRow("categories") << "catalog/categories";
    QTest::newRow("customers") << "clients/clients";
}

// A cashier signs out while the dashboard's loads are out: what they bring back belongs to nobody and
// is not stored for the next cashier.
void TestDrawer::answersArrivingAfterSignOutAreNotStored() {
    QFETCH(QString, operation);
    DashboardFixture shop;
    QVERIFY(shop.signIn());
    // Holds the answer back by 300 ms, which leaves time to sign out between the request and its
    // answer.
    shop.server.failNext(operation, backoffice::Failure::delay(300));
    TillFixture &till = shop.till;
    // The load is already running when it is passed in. The helper waits until its request is
    // recorded, signs out and then waits for the load to end. An empty result means that the
    // request was not seen in time, which must not pass for a load that reported false.
    auto afterSignOut = [&](auto load) -> std::optional<bool> {
        if (!QTest::qWaitFor([&] { return till.network.operations.contains(operation); }))
            return std::nullopt;
        signOut(till.context);
        return bool(QCoro::waitFor(std::move(load)));
    };
    std::optional<bool> loaded;
    if (operation == u"users/get_user_by_token")
        loaded = afterSignOut(loadUser(till.api, till.config));
    else if (operation == u"catalog/catalog")
        loaded = afterSignOut(loadProducts(till.api, till.settings, till.config));
    else if (operation == u"catalog/categories")
        loaded = afterSignOut(loadCategories(till.api, till.config));
    else
        loaded = afterSignOut(loadCustomers(till.api, till.config));

    QCOMPARE(loaded, std::optional<bool>(false));
    // All the stores are checked for each row, so an answer that ended up in the wrong one would
    // show as well.
    QVERIFY(till.config.session.cashierName().isEmpty());
    QCOMPARE(till.config.catalogue.products().size(), 0);
    QCOMPARE(till.config.catalogue.customers().size(), 0);
    QCOMPARE(till.config.catalogue.categories().size(), 0);
}

// The moc output is included after this line because the Q_OBJECT class is declared in a source
// file, not in a header.
TOVIRA_TEST_GUILESS_MAIN(TestDrawer)
#include "tst_drawer.moc"
