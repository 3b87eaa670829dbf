/*
 * Takes one cash sale along the client's whole path against a back office listening on this
 * machine. After login the user and products are loaded into a Config, its cart is filled and
 * turned into a sale map, and the map is submitted through a journal. The issued check is then
 * held against that map, against the newest check of the day's list and against the check fetched
 * by its guid. The order matters: product codes can be looked up only after loading, and the
 * payment needs the total of the finished cart.
 */
#include "api/toviraApi.h"
#include "backoffice/backOfficeServer.h"
#include "catalogue/catalogueLoader.h"
#include "config/config.h"
#include "config/saleMap.h"
#include "platform/preferences.h"
#include "sales/saleSubmission.h"
#include "sales/salesOperations.h"
#include "support/testMain.h"
#include "text/jsonText.h"
#include "text/numberText.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

using namespace tovira;

namespace {

const QString bread = QStringLiteral("Хліб «Український» 750 г");
const QString milk = QStringLiteral("Молоко «Галичина» 2,5% 900 мл"); // tracked, 24 in stock
const QString apples = QStringLiteral("Яблука Гала");                 // weighed

// Products are looked up by their exact name so that the test does not depend on codes. With no
// match the code is empty.
QString codeOf(const Config &config, const QString &name) {
    for (const auto &[code, product] : config.catalogue.products())
        if (product.name == name)
            return code;
    return QString();
}

// The cash entry of "payments" as the payment screen writes it, for the user's first payment type.
QString cashPayment(const Config &config, const QString &total, const QString &provided) {
    // Positions 0, 2 and 3 of the payment type hold the label, the fiscal mark and the pay code.
    // value() gives an empty text for a missing type or position instead of failing.
    const QStringList cash = config.catalogue.paymentTypes().value(QStringLiteral("1"));
    boost::json::object payment;
    payment["label"] = fields::jsonText(cash.value(0));
    payment["fiscal"] = fields::jsonText(cash.value(2));
    payment["pay_code"] = fields::jsonText(cash.value(3));
    payment["module"] = "";
    payment["value"] = fields::jsonText(total);
    payment["provided"] = fields::jsonText(provided);
    // Both texts must be numbers, as value() is taken at once. With 200.00 provided for a total of
    // 150.00, "remains" would be "50.00".
    const double change = num::parse(provided).value() - num::parse(total).value();
    payment["remains"] = fields::jsonText(num::fixed(change, 2));
    // The map holds texts, so the list of payments goes in as JSON text, with its keys in the
    // order they were set above.
    return QString::fromStdString(json::write(boost::json::array{payment}, json::KeyOrder::AsStored));
}

// The cart's sale map completed as the payment screen completes it for one cash payment.
SaleMap paidInCash(const Config &config, const QString &provided) {
    // The map is built first because the payment below reads "total" from it.
    SaleMap sale = buildSaleMap(config, QString());
    sale.insert(QStringLiteral("created_by"), config.session.userId());
    sale.insert(QStringLiteral("modified_by"), config.session.userId());
    sale.insert(QStringLiteral("payments"),
                cashPayment(config, sale.value(QStringLiteral("total")), provided));
    sale.insert(QStringLiteral("is_refund"), QStringLiteral("false"));
    sale.insert(QStringLiteral("refund_from"), QString());
    sale.insert(QStringLiteral("refund_from_fiscal"), QString());
    return sale;
}

// Writing the whole check as text lets two checks be compared in every key that toJson() writes,
// and a failed comparison shows both.
QByteArray jsonOf(const Check &check) {
    const std::optional<boost::json::object> object = check.toJson();
    return object ? QByteArray::fromStdString(json::write(*object, json::KeyOrder::AsStored)) : QByteArray();
}

} // namespace

// A sale from the till's own cart to the local back office over real HTTP: issued with every line,
// payment and tax, listed among the day's checks and read back the same.
class TestSaleRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void cartSoldForCashIsIssuedListedAndReadBack() {
        Settings settings = Settings::compiledDefaults();
        backoffice::BackOfficeServer office(backoffice::BackOfficeOptions::fromSettings(settings));
        // Port 0 lets the system choose a free port, so baseUrl() is read only after listen().
        QVERIFY(office.listen(0));
        // All three addresses point to the local server, so products, images and stock are not
        // asked for elsewhere.
        settings.apiBase = settings.imageHost = settings.stockBase = office.baseUrl();
        ToviraAPI api(settings);
        MemoryPreferences preferences;
        QCOMPARE(QCoro::waitFor(api.login(preferences, settings.demoEmail, settings.demoPassword)), "1");
        Config config;
        QVERIFY(QCoro::waitFor(loadUser(api, config)));
        QVERIFY(QCoro::waitFor(loadProducts(api, settings, config)));

        SaleInProgress &cart = config.sale;
        cart.putLine(codeOf(config, bread), QStringLiteral("3"));
        cart.putLine(codeOf(config, milk), QStringLiteral("1"));
        cart.putLine(codeOf(config, apples), QStringLiteral("0.350"));
        // The discount is set before the map is built, so that the total to be paid already
        // includes it.
        QCOMPARE(cart.setCheckDiscount({true, QStringLiteral("10")}), DiscountOutcome::Applied);
        SaleMap sale = paidInCash(config, QStringLiteral("200.00"));
        // The expected total comes from the cart, not from a fixed number, so a change of demo
        // prices does not break the test.
        const QString total = sale.value(QStringLiteral("total"));

        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const std::optional<Check> issued = QCoro::waitFor(submitSale(api, journal, sale)).check;
        QVERIFY2(issued, qPrintable(api.err()));
        QCOMPARE(issued->sum, total);
        QVERIFY(!issued->ordertaxnum.isEmpty());
        QCOMPARE(issued->sales.size(), 3);
        // A line is known by its product, or by its code when the product is empty. The list must
        // match the cart's keys in order as well as in content.
        QStringList codes;
        for (const SaleProduct &line : issued->sales)
            codes.append(line.product.isEmpty() ? line.code : line.product);
        QCOMPARE(codes, cart.cart().keys());
        QCOMPARE(issued->sales.at(2).quantity, QStringLiteral("0.350"));
        QCOMPARE(issued->payments.size(), 1);
        QCOMPARE(issued->payments.first().value, total);
        QCOMPARE(issued->payments.first().provided, QStringLiteral("200.00"));
        QVERIFY(!issued->taxes.isEmpty());
        QVERIFY(!issued->local_link_qr_base64.isEmpty());

        const auto day = QCoro::waitFor(getSales(api, {{"limit", "1"}, {"offset", "1"}}));
        QVERIFY2(day, qPrintable(api.err()));
        QVERIFY(!day->data.isEmpty());
        QCOMPARE(day->data.first().guid, issued->guid); // newest first
        QCOMPARE(day->data.first().sum, total);

        const auto readBack = QCoro::waitFor(getCheck(api, {{"guid", fields::jsonText(issued->guid)}}));
        QVERIFY2(readBack, qPrintable(api.err()));
        // The check returned on issue and the one read later must be the same throughout, not just
        // in guid and sum.
        QCOMPARE(jsonOf(*readBack), jsonOf(*issued));
    }
};

// The test needs an event loop for its network calls but no windows, hence the main without a GUI.
TOVIRA_TEST_GUILESS_MAIN(TestSaleRoundTrip)
#include "tst_saleRoundTrip.moc"
