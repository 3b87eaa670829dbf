// Goods put into the cart from the dashboard: piece goods, weighed goods through the keypad, excise
// labels, scanned codes and the cart button, against the demo shop of the local back office.
#include "catalogue/productRowsModel.h"
#include "common/screenArgs.h"
#include "fixtures/tillFixture.h"
#include "keyboard/keyboardActivityState.h"
#include "support/testMain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace tovira;

namespace {

const QString bread = QStringLiteral("Хліб «Український» 750 г");         // a piece, 32.00
const QString apples = QStringLiteral("Яблука Гала");                     // weighed, in kg
const QString vodka = QStringLiteral("Горілка «Хортиця» Класична 0,5 л"); // under excise duty
const QString cola = QStringLiteral("Кока-Кола 1 л");

} // namespace

class TestAddingGoods : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pieceGoodsCountUp();
    void weighedGoodsTakeTheTypedWeight_data();
    void weighedGoodsTakeTheTypedWeight();
    void leavingTheKeypadRemovesTheWholeLine();
    void exciseRateOpensTheLabelDialog_data();
    void exciseRateOpensTheLabelDialog();
    void labelsArriveInLatinInScanningOrder();
    void scannedCodeAddsItsProduct_data();
    void scannedCodeAddsItsProduct();
    void cartButton();

private:
    // Taps the product of that name on the "Всі" page.
    void tap(const QString &name);
    const Product &product(const QString &name);
    // A fresh dashboard over the loaded caches (its index built from the cache as it is now).
    void reopen();

    std::unique_ptr<DashboardFixture> m_fixture;
    std::unique_ptr<DashBoardActivityState> m_state;
};

void TestAddingGoods::init() {
    m_fixture = std::make_unique<DashboardFixture>();
    QVERIFY(m_fixture->signIn());
    m_state = m_fixture->openLoaded();
    QVERIFY(m_state);
}

void TestAddingGoods::cleanup() {
    m_state.reset();
    m_fixture.reset();
}

void TestAddingGoods::tap(const QString &name) {
    const ProductRowsModel &goods = m_state->goodsModel();
    for (int row = 0; row < goods.count(); ++row) {
        if (goods.productAt(row)->name == name) {
            m_state->tapProduct(row);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row for ") + name));
}

const Product &TestAddingGoods::product(const QString &name) {
    const Product *found = m_fixture->product(name);
    Q_ASSERT(found);
    return *found;
}

void TestAddingGoods::reopen() {
    m_state = m_fixture->till.dashboard(false);
    m_state->start();
}

void TestAddingGoods::pieceGoodsCountUp() {
    const Config &config = m_fixture->till.config;
    const QString code = product(bread).code;
    QSignalSpy pulses(m_state.get(), &DashBoardActivityState::pulse);
    QCOMPARE(m_state->cartText(), QStringLiteral("0.00"));
    QVERIFY(m_state->cartEmpty());

    for (int i = 0; i < 3; ++i)
        tap(bread);

    QCOMPARE(config.sale.cart().value(code), QStringLiteral("3"));
    QCOMPARE(pulses.size(), 3);
    QCOMPARE(m_state->cartText(), QStringLiteral("96.00 грн"));
    QVERIFY(!m_state->cartEmpty());
    QVERIFY(m_fixture->till.navigator.steps.isEmpty());
    QVERIFY(!m_state->exciseEntry());
}

void TestAddingGoods::weighedGoodsTakeTheTypedWeight_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");

    QTest::newRow("new line") << QString() << QStringLiteral("0.350");
    // The typed weight replaces the earlier one; it is not added to it.
    QTest::newRow("line already there") << QStringLiteral("1.250") << QStringLiteral("0.500");
}

void TestAddingGoods::weighedGoodsTakeTheTypedWeight() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    TillFixture &till = m_fixture->till;
    const Product &weighed = product(apples);
    if (!before.isEmpty())
        till.config.sale.putLine(weighed.code, before);
    till.navigator.answers = {QVariant(typed)};
    QSignalSpy pulses(m_state.get(), &DashBoardActivityState::pulse);

    tap(apples);

    QCOMPARE(till.navigator.steps.size(), 1);
    const RecordingNavigator::Step &step = till.navigator.steps.first();
    QCOMPARE(step.id, ScreenId::Keyboard);
    const KeyboardParams keypad = step.args.value<KeyboardParams>();
    QCOMPARE(keypad.title, apples);
    QCOMPARE(keypad.hint, QStringLiteral("Кількість, кг"));
    QCOMPARE(keypad.value, QStringLiteral("0.000"));
    QVERIFY(keypad.isDecimal);
    QCOMPARE(keypad.fractionDigits, 3);
    QCOMPARE(m_state->editedCode(), weighed.code);
    QCOMPARE(till.config.sale.cart().value(weighed.code), typed);
    QCOMPARE(pulses.size(), 1);
}

// Back from the keypad: the product leaves the cart even when it was there before, and its line
// discount and excise labels go with it; the other lines stay as they were.
void TestAddingGoods::leavingTheKeypadRemovesTheWholeLine() {
    Config &config = m_fixture->till.config;
    const QString weighed = product(apples).code;
    const QString other = product(bread).code;
    config.sale.putLine(other, QStringLiteral("2"));
    config.sale.putLine(weighed, QStringLiteral("1.250"));
    config.sale.setLineDiscount(other, {false, QStringLiteral("1")});
    config.sale.setLineDiscount(weighed, {false, QStringLiteral("2.5")});
    config.sale.addExciseLabel(weighed, QStringLiteral("AB1"));
    config.sale.addExciseLabel(other, QStringLiteral("CD2"));

    tap(apples);

    QCOMPARE(m_fixture->till.navigator.steps.size(), 1);
    QCOMPARE(config.sale.cart().keys(), QStringList{other});
    QCOMPARE(config.sale.productDiscount().keys(), QStringList{other});
    QCOMPARE(config.sale.exciseLabels().keys(), QStringList{other});
    QCOMPARE(m_state->cartText(), QStringLiteral("64.00 грн"));
}

void TestAddingGoods::exciseRateOpensTheLabelDialog_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rate"); // of the product's tax group; "unknown": a group the user lacks
    QTest::addColumn<bool>("asks");

    QTest::newRow("demo excise group") << vodka << QString() << true;
    QTest::newRow("5") << bread << QStringLiteral("5") << true;
    QTest::newRow("0.5") << bread << QStringLiteral("0.5") << true;
    QTest::newRow("0") << bread << QStringLiteral("0") << false;
    QTest::newRow("empty") << bread << QStringLiteral("") << false;
    QTest::newRow("not a number") << bread << QStringLiteral("п'ять") << false;
    QTest::newRow("unknown group") << bread << QStringLiteral("unknown") << false;
    // The keypad opens first; the label dialog comes over it.
    QTest::newRow("weighed") << apples << QStringLiteral("5") << true;
}

void TestAddingGoods::exciseRateOpensTheLabelDialog() {
    QFETCH(QString, name);
    QFETCH(QString, rate);
    QFETCH(bool, asks);
    TillFixture &till = m_fixture->till;
    Product tapped = product(name);
    if (rate == u"unknown") {
        tapped.tax_group = QStringLiteral("no such group");
        till.config.catalogue.putProduct(tapped);
    } else if (!rate.isNull()) {
        setExciseRate(till.config, tapped.tax_group, rate);
    }
    till.navigator.answers = {QVariant(QStringLiteral("1.000"))};

    tap(name);

    ExciseLabelEntry *entry = m_state->exciseEntry();
    QCOMPARE(entry != nullptr, asks);
    if (entry)
        QCOMPARE(entry->code(), tapped.code);
    // The cart changes whatever the label.
    QVERIFY(till.config.sale.cart().contains(tapped.code));
    QCOMPARE(till.navigator.steps.size(), tapped.is_weight == u"1" ? 1 : 0);
}

void TestAddingGoods::labelsArriveInLatinInScanningOrder() {
    const Config &config = m_fixture->till.config;
    const QString code = product(vodka).code;
    QSignalSpy redraws(m_state.get(), &DashBoardActivityState::exciseEntryChanged);

    // Two taps before the first label is scanned: the second dialog waits for the first.
    tap(vodka);
    tap(vodka);
    QPointer<ExciseLabelEntry> first = m_state->exciseEntry();
    QVERIFY(first);
    QCOMPARE(redraws.size(), 1); // the first dialog shows; the second waits unseen
    // A scanner typing through a Cyrillic layout; what is not on the layout stays.
    first->setText(QStringLiteral("ЙЦУ-123ї"));
    QCOMPARE(first->text(), QStringLiteral("QWE-123ї"));
    first->setText(QStringLiteral("ЙЦУ-123їфі"));
    QCOMPARE(first->text(), QStringLiteral("QWE-123їas"));
    first->submit();

    ExciseLabelEntry *second = m_state->exciseEntry();
    QVERIFY(second && second != first);
    QCOMPARE(redraws.size(), 2); // the view must be told, or it keeps showing the finished dialog
    second->setText(QStringLiteral("AB7"));
    second->submit();
    QVERIFY(!m_state->exciseEntry());
    QCOMPARE(redraws.size(), 3);
    QCOMPARE(config.sale.exciseLabels().value(code),
             (QStringList{QStringLiteral("QWE-123їas"), QStringLiteral("AB7")}));

    // Closed empty, or by a tap outside: no label.
    tap(vodka);
    m_state->exciseEntry()->submit();
    tap(vodka);
    m_state->exciseEntry()->setText(QStringLiteral("CD8"));
    m_state->exciseEntry()->dismiss();
    QVERIFY(!m_state->exciseEntry());
    QCOMPARE(config.sale.exciseLabels().value(code).size(), 2);
    QCOMPARE(config.sale.cart().value(code), QStringLiteral("4"));
    QTRY_VERIFY(!first); // finished dialogs are deleted
}

// A barcode scanner types the code into the search field and presses Enter.
void TestAddingGoods::scannedCodeAddsItsProduct_data() {
    QTest::addColumn<QString>("typed"); // "barcode", "code" or a text of its own
    QTest::addColumn<bool>("added");

    QTest::newRow("barcode") << QStringLiteral("barcode") << true;
    QTest::newRow("code") << QStringLiteral("code") << true;
    // The code of one product is the barcode of another: which one is meant is not known.
    QTest::newRow("code and barcode of two") << QStringLiteral("shared") << false;
    QTest::newRow("part of the name") << QStringLiteral("кола") << false;
    QTest::newRow("unknown code") << QStringLiteral("4820000000000") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAddingGoods::scannedCodeAddsItsProduct() {
    QFETCH(QString, typed);
    QFETCH(bool, added);
    Config &config = m_fixture->till.config;
    const Product &scanned = product(cola);
    if (typed == u"barcode") {
        typed = scanned.barcode;
    } else if (typed == u"code") {
        typed = scanned.code;
    } else if (typed == u"shared") {
        typed = scanned.code;
        Product edited = product(bread);
        edited.barcode = scanned.code;
        config.catalogue.putProduct(edited); // the index of the older goods is stale from now on
    }
    reopen();
    QSignalSpy pulses(m_state.get(), &DashBoardActivityState::pulse);
    m_state->setSearchText(typed);

    m_state->submitSearch();

    QCOMPARE(config.sale.cart().value(scanned.code), added ? QStringLiteral("1") : QString());
    QCOMPARE(config.sale.cart().size(), added ? 1 : 0);
    QCOMPARE(pulses.size(), added ? 1 : 0);
    QCOMPARE(m_state->searchText(), added ? QString() : typed);
}

void TestAddingGoods::cartButton() {
    TillFixture &till = m_fixture->till;
    m_state->openCart();
    QCOMPARE(till.dialogs.shown.size(), 1);
    QCOMPARE(till.dialogs.shown.first().title, QStringLiteral("Чек пустий"));
    QCOMPARE(till.dialogs.shown.first().message, QStringLiteral("Додайте товари в чек"));
    QVERIFY(till.navigator.steps.isEmpty());

    // A line whose product has left the catalogue is no line at all.
    Product gone = product(bread);
    gone.code = QStringLiteral("gone");
    till.config.catalogue.putProduct(gone);
    till.config.sale.putLine(gone.code, QStringLiteral("1"));
    till.config.catalogue.removeProduct(gone.code);
    m_state->openCart();
    QCOMPARE(till.dialogs.shown.size(), 2);
    QVERIFY(till.config.sale.isEmpty());

    tap(bread);
    tap(cola);
    QCOMPARE(m_state->cartText(), QStringLiteral("69.90 грн"));
    // The cart screen changes the sale; once it closes, the dashboard shows what it left.
    till.config.sale.removeLine(product(bread).code);
    till.navigator.answers = {QVariant(QString())};
    m_state->openCart();
    QCOMPARE(till.navigator.steps.size(), 1);
    QCOMPARE(till.navigator.steps.first().id, ScreenId::Cart);
    QCOMPARE(till.dialogs.shown.size(), 2);
    QCOMPARE(m_state->cartText(), QStringLiteral("37.90 грн"));
}

TOVIRA_TEST_GUILESS_MAIN(TestAddingGoods)
#include "tst_addingGoods.moc"
