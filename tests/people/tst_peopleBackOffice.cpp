// The customers and catalogue screens against the local back office over real HTTP: what a cashier
// saves is found at once where it is looked for next.
#include "backoffice/saleDesk.h"
#include "cart/cartActivityState.h"
#include "catalogue/catalogueOperations.h"
#include "customer/customerActivityState.h"
#include "customers/customersActivityState.h"
#include "fixtures/tillFixture.h"
#include "product/productActivityState.h"
#include "productDetails/productDetailsActivityState.h"
#include "products/productsActivityState.h"
#include "support/testMain.h"
#include "text/numberText.h"

#include <QTest>

using namespace tovira;

namespace {

using Move = RecordingNavigator::Move;
using Chooser = ProductActivityState::Chooser;

// The names the dashboard shows for the search text.
QStringList dashboardFinds(DashBoardActivityState &dashboard, const QString &text) {
    dashboard.setSearchText(text);
    QStringList names;
    const ProductRowsModel &goods = dashboard.goodsModel();
    for (int row = 0; row < goods.count(); ++row)
        if (const Product *product = goods.productAt(row))
            names.append(product->name);
    return names;
}

bool closedWithEmptyText(const RecordingNavigator &navigator) {
    return !navigator.steps.isEmpty() && navigator.steps.last().move == Move::Pop &&
           navigator.steps.last().value == ScreenResult(QVariant::fromValue(QString()));
}

const Product *productNamed(const Config &config, const QString &name) {
    for (const auto &[code, product] : config.catalogue.products())
        if (product.name == name)
            return &product;
    return nullptr;
}

} // namespace

class PeopleBackOfficeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addedCustomerIsChosenAtOnce();
    void refusedCustomerKeepsTheForm();
    void editedPhoneKeepsTheCustomer();
    void productAddEditDelete();
    void refusedDeleteShowsTheReason();
    void priceTypedWithACommaIsSaved();
    void editShowsThePriceAndUnitAtOnce();
    void saleShowsAsAMovement();

private:
    std::unique_ptr<DashboardFixture> m_fixture;
    std::unique_ptr<DashBoardActivityState> m_dashboard;
};

void PeopleBackOfficeTest::init() {
    m_fixture = std::make_unique<DashboardFixture>();
    m_fixture->till.settings.stockBase = m_fixture->server.baseUrl();
    QVERIFY(m_fixture->signIn());
    m_dashboard = m_fixture->openLoaded();
    QVERIFY(m_dashboard);
    QVERIFY(!m_fixture->till.config.catalogue.customers().isEmpty());
}

void PeopleBackOfficeTest::cleanup() {
    m_dashboard.reset();
    m_fixture.reset();
}

void PeopleBackOfficeTest::addedCustomerIsChosenAtOnce() {
    TillFixture &till = m_fixture->till;
    CustomersActivityState list(till.context, {.choose = true});
    const qsizetype before = list.rowIds().size();
    CustomerActivityState form(till.context, {});
    form.setName("Тарас Шевчук");
    form.setTel("0991234500");
    form.setDiscount("10");
    form.save();
    QTRY_VERIFY_WITH_TIMEOUT(closedWithEmptyText(till.navigator), 20000);
    // In the list as soon as the form has closed, last in the list, with no redraw asked for.
    QCOMPARE(list.rowIds().size(), before + 1);
    list.setSearchText("ТАРАС");
    QCOMPARE(list.rowIds().size(), 1);
    const QString id = list.rowIds().first();
    // The reload behind the form keeps it there.
    QTRY_VERIFY(till.network.operations.count("clients/clients") >= 1);
    QTRY_COMPARE(till.config.catalogue.customers().keys().last(), id);
    list.tapCustomer(id);
    const ScreenResult chosen = till.navigator.steps.last().value;
    QVERIFY(chosen);
    QCOMPARE(chosen->value<Customer>().tel, QStringLiteral("0991234500"));
    QCOMPARE(chosen->value<Customer>().discount, QStringLiteral("10"));
    // The cart takes the customer's discount as its percent discount.
    const Product *good = productNamed(till.config, QStringLiteral("Пакет-майка"));
    QVERIFY(good);
    till.config.sale.putLine(good->code, "10");
    QCOMPARE(till.config.sale.applyCustomer(chosen->value<Customer>()), DiscountOutcome::Applied);
    // 10 % of ten of them is the price of one.
    QCOMPARE(num::fixed(till.config.sale.checkoutFigures().discount, 2), good->priceRetailUAH);
}

// A phone the back office refuses: its reason in "Помилка", the form stays, the cache is untouched.
void PeopleBackOfficeTest::refusedCustomerKeepsTheForm() {
    TillFixture &till = m_fixture->till;
    const qsizetype before = till.config.catalogue.customers().size();
    CustomerActivityState form(till.context, {});
    form.setTel("12");
    form.save();
    QTRY_VERIFY_WITH_TIMEOUT(!till.dialogs.shown.isEmpty(), 20000);
    QCOMPARE(till.dialogs.shown.first().title, QStringLiteral("Помилка"));
    QVERIFY(till.dialogs.shown.first().message.startsWith(QStringLiteral("Невірний номер телефону «12»")));
    QVERIFY(till.navigator.steps.isEmpty());
    QCOMPARE(till.config.catalogue.customers().size(), before);
}

// A customer whose phone changed stays the one customer, under the same id, with the new phone.
void PeopleBackOfficeTest::editedPhoneKeepsTheCustomer() {
    TillFixture &till = m_fixture->till;
    const QList<Customer> before = till.config.catalogue.customers().values();
    const Customer known = before.first();
    CustomerActivityState form(till.context, {known});
    form.setTel("0997654321");
    form.save();
    QTRY_VERIFY_WITH_TIMEOUT(closedWithEmptyText(till.navigator), 20000);
    QTRY_VERIFY(till.network.operations.count("clients/clients") >= 1);
    QTRY_COMPARE(till.config.catalogue.customers().value(known.id).tel, QStringLiteral("0997654321"));
    QCOMPARE(till.config.catalogue.customers().size(), before.size());
    QCOMPARE(till.config.catalogue.customers().value(known.id).name, known.name);
    // Asked afresh: still one customer of that name, none left behind under the old phone.
    const Outcome<Customers> listed = QCoro::waitFor(getCustomers(till.api));
    QVERIFY(listed);
    QCOMPARE(listed->data.size(), before.size());
    for (const Customer &customer : listed->data)
        QVERIFY2(customer.tel != known.tel, qPrintable(customer.id));
}

// The shop's decimal comma, typed key by key into the price, reaches the back office as a point.
void PeopleBackOfficeTest::priceTypedWithACommaIsSaved() {
    TillFixture &till = m_fixture->till;
    ProductActivityState added(till.context, {});
    added.setName("Кава з комою");
    for (const QChar key : QStringLiteral("12,50"))
        added.setPrice(added.price() + key);
    added.choose(Chooser::Category, 0);
    added.save();
    QTRY_VERIFY_WITH_TIMEOUT(closedWithEmptyText(till.navigator), 20000);
    QVERIFY(till.dialogs.shown.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(productNamed(till.config, QStringLiteral("Кава з комою")), 20000);
    QCOMPARE(productNamed(till.config, QStringLiteral("Кава з комою"))->priceRetailUAH,
             QStringLiteral("12.50"));
}

// A product in the cart gets another price and unit: the cache and the cart line show both as soon as
// the form has closed, before any reload.
void PeopleBackOfficeTest::editShowsThePriceAndUnitAtOnce() {
    TillFixture &till = m_fixture->till;
    const Product *good = productNamed(till.config, QStringLiteral("Пакет-майка"));
    QVERIFY(good);
    const Product before = *good;
    QCOMPARE(before.units_name, QStringLiteral("шт"));
    till.config.sale.putLine(before.code, "2");
    till.network.operations.clear();

    ProductActivityState form(till.context, {before});
    form.setPrice("4.5");
    const QList<ProductActivityState::Choice> units = form.choiceList(Chooser::Unit);
    const qsizetype kilo =
        units.indexOf(ProductActivityState::Choice{QStringLiteral("кг"), QStringLiteral("0301")});
    QVERIFY(kilo >= 0);
    form.choose(Chooser::Unit, int(kilo));
    form.save();
    QTRY_VERIFY_WITH_TIMEOUT(closedWithEmptyText(till.navigator), 20000);
    QCOMPARE(till.network.operations, QStringList{"catalog/product_update"});

    const Product *after = till.config.catalogue.product(before.code);
    QVERIFY(after);
    QCOMPARE(after->units_code, QStringLiteral("0301"));
    QCOMPARE(after->units_name, QStringLiteral("кг"));
    // The unit the sale names is the back office's own for "кг", no longer the piece's.
    QVERIFY(after->unit_id != before.unit_id);
    QCOMPARE(after->is_weight, QStringLiteral("1"));
    QCOMPARE(num::fixed(*num::parse(after->priceRetailUAH), 2), QStringLiteral("4.50"));
    QCOMPARE(num::fixed(till.config.sale.subtotal(), 2), QStringLiteral("9.00"));

    CartActivityState cart(till.context);
    QCOMPARE(cart.rowList().size(), 1);
    QCOMPARE(cart.rowList().first().unit, QStringLiteral(" кг X "));
    QCOMPARE(cart.rowList().first().price, after->priceRetailUAH + QStringLiteral(" грн"));
    QCOMPARE(cart.rowList().first().sum, QStringLiteral("9.00 грн "));
}

void PeopleBackOfficeTest::productAddEditDelete() {
    TillFixture &till = m_fixture->till;
    ProductsActivityState list(till.context);
    ProductActivityState added(till.context, {});
    added.setName("Кава тестова");
    added.setPrice("55.5");
    added.choose(Chooser::Category, 0);
    added.save();
    QTRY_VERIFY_WITH_TIMEOUT(closedWithEmptyText(till.navigator), 20000);
    // Listed when the reload behind the closed form arrives.
    list.setSearchText("кава тестова");
    QTRY_COMPARE_WITH_TIMEOUT(list.rowCodes().size(), 1, 20000);
    const Product saved = *till.config.catalogue.product(list.rowCodes().first());
    QCOMPARE(saved.priceRetailUAH, QStringLiteral("55.50"));
    QCOMPARE(dashboardFinds(*m_dashboard, "кава тестова"), QStringList{"Кава тестова"});

    till.navigator.steps.clear();
    till.config.sale.putLine(saved.code, "2");
    ProductActivityState edited(till.context, {saved});
    edited.setName("Кава перейменована");
    edited.save();
    QTRY_VERIFY_WITH_TIMEOUT(closedWithEmptyText(till.navigator), 20000);
    // The cache has the new name under the same code at once, and the dashboard's search finds it.
    QCOMPARE(till.config.catalogue.product(saved.code)->name, QStringLiteral("Кава перейменована"));
    QCOMPARE(dashboardFinds(*m_dashboard, "перейменована"), QStringList{"Кава перейменована"});
    QCOMPARE(dashboardFinds(*m_dashboard, "тестова"), QStringList{});
    QCOMPARE(list.rowCodes(), QStringList{}); // "кава тестова" no longer matches
    list.setSearchText("перейменована");
    QCOMPARE(list.rowCodes(), QStringList{saved.code});

    till.navigator.steps.clear();
    till.dialogs.answers = {true};
    ProductActivityState deleted(till.context, {*till.config.catalogue.product(saved.code)});
    deleted.remove();
    QTRY_VERIFY_WITH_TIMEOUT(closedWithEmptyText(till.navigator), 20000);
    QVERIFY(!till.config.catalogue.product(saved.code));
    QVERIFY(!till.config.sale.cart().contains(saved.code));
    QCOMPARE(till.dialogs.shown.last().title, QStringLiteral("Товар прибрано з чека"));
    QVERIFY(till.dialogs.shown.last().message.contains(QStringLiteral("Кава перейменована")));
    QTRY_COMPARE(dashboardFinds(*m_dashboard, "перейменована"), QStringList{});
    QCOMPARE(list.rowCodes(), QStringList{});
}

// Deleting a product someone else deleted already: the back office's reason, the form stays.
void PeopleBackOfficeTest::refusedDeleteShowsTheReason() {
    TillFixture &till = m_fixture->till;
    const Product *good = productNamed(till.config, QStringLiteral("Пакет-майка"));
    QVERIFY(good);
    const Product product = *good;
    const ApiResult gone = QCoro::waitFor(till.api.api(
        QStringLiteral("catalog/product_delete"), boost::json::object{{"code", product.code.toStdString()}}));
    QVERIFY(gone.accepted());
    till.dialogs.answers = {true};
    ProductActivityState form(till.context, {product});
    form.remove();
    QTRY_COMPARE_WITH_TIMEOUT(till.dialogs.shown.size(), 2, 20000);
    QCOMPARE(till.dialogs.shown.last().title, QStringLiteral("Помилка"));
    QVERIFY(!till.dialogs.shown.last().message.isEmpty());
    QVERIFY(!till.dialogs.shown.last().message.startsWith(QStringLiteral("api: ")));
    QVERIFY(till.navigator.steps.isEmpty());
    QVERIFY(till.config.catalogue.product(product.code));
}

void PeopleBackOfficeTest::saleShowsAsAMovement() {
    TillFixture &till = m_fixture->till;
    const Product *tracked = nullptr;
    for (const auto &[code, product] : till.config.catalogue.products())
        if (product.track == u"1" && product.is_weight != u"1" &&
            till.config.catalogue.exciseRate(product) == 0 && product.priceRetailUAH != u"-1") {
            tracked = &product;
            break;
        }
    QVERIFY(tracked);
    const Product product = *tracked;
    using namespace backoffice::test;
    const QString paid = num::centsText(num::cents(product.priceRetailUAH).value_or(0) * 3);
    const TillLine line{product.code,      "3.000", product.priceRetailUAH, "", product.unit_id,
                        product.tax_group, {}};
    // The cash type as the user load cached it: label, id, fiscal, code.
    const QStringList cash = till.config.catalogue.paymentTypes().value("1");
    const TillSale sale({line}, {TillPayment{cash[3].toLongLong(), cash[0], paid, "", ""}});
    const ApiResult issued = QCoro::waitFor(till.api.api(kSale, saleQuery(sale), json::KeyOrder::AsStored));
    QVERIFY2(issued.accepted(), qPrintable(issued.refusal));
    const QString checkId = member(issued.envelope->at("data"), "id");
    QVERIFY(!checkId.isEmpty());

    ProductDetailsActivityState details(till.context, {product});
    details.start();
    QTRY_VERIFY_WITH_TIMEOUT(!details.fetching() && !details.isEmpty(), 20000);
    QVERIFY(till.dialogs.shown.isEmpty());
    const QList<ListItem> &items = details.items();
    QVERIFY(std::holds_alternative<HeadingItem>(items.first()));
    QCOMPARE(std::get<HeadingItem>(items.first()).heading, QDate::currentDate().toString(Qt::ISODate));
    const ProductStock newest = std::get<ProductStock>(items[1]);
    const auto row = ProductDetailsActivityState::movementRow(newest);
    QCOMPARE(row.text, QStringLiteral("3 x Sale "));
    QVERIFY(row.down);
    QCOMPARE(row.sale, u'#' + checkId);
}

TOVIRA_TEST_MAIN(PeopleBackOfficeTest)
#include "tst_peopleBackOffice.moc"
