// The NFC acquiring modules at the local back office over real HTTP: the till sends the check and gets
// an invoice token, the bank (here the control page) settles the invoice, and the till's check request
// issues the check once it is paid.
#include "backoffice/saleDesk.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira::backoffice;
using namespace tovira::backoffice::test;

namespace {

// Each module name serves twice: as the first part of the operation, as in
// "nfc_privat_acquiring/sale", and as the module by which card() finds the payment type.
const QString kPrivat = QStringLiteral("nfc_privat_acquiring");
const QString kMono = QStringLiteral("nfc_mono_acquiring");
const QString kMilk = QStringLiteral("Молоко «Галичина» 2,5% 900 мл"); // 39.90, stock 24

// Keeps the whole answer beside the token, so a failed check can print what the server said.
struct Invoiced {
    HttpResult answer;
    QString token;
};

} // namespace

// Each test starts a SaleDesk of its own on an in-memory database, so stock and the day's list
// begin from the demo data. The usual path is invoice(), then a verdict through the control page,
// then checkOf().
class TestBackOfficeAcquiring : public QObject {
    Q_OBJECT

    // Asks the module for an invoice of one milk paid by its card; the token is under tokenKey.
    static Invoiced invoice(SaleDesk &desk, const QString &module, const char *tokenKey,
                            const QString &paidWith) {
        // One piece at 39.90 against a payment of 39.90, so the card covers the check exactly.
        const TillSale sale({desk.line(desk.product(kMilk), "1.000")}, {desk.card("39.90", paidWith)});
        Invoiced invoiced{desk.call(module + "/sale", saleQuery(sale)), {}};
        // Empty when the module refused the sale or put the token under another name.
        invoiced.token = member(dataOf(invoiced.answer), tokenKey);
        return invoiced;
    }
    static HttpResult checkOf(SaleDesk &desk, const QString &module, const QString &token) {
        return desk.call(module + "/check", boost::json::object{{"invoiceId", utf8(token)}});
    }

private slots:
    void paidInvoiceIssuesItsCheckOnce_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("tokenKey");
        QTest::addColumn<QString>("bank");
        // The modules differ in the member that holds the token, "jwt" or "token", and in the bank
        // name expected on the issued payment.
        QTest::newRow("PrivatBank") << kPrivat << QByteArray("jwt") << QStringLiteral("ПриватБанк");
        QTest::newRow("monobank") << kMono << QByteArray("token")
                                  << QStringLiteral("Універсал Банк (monobank)");
    }
    void paidInvoiceIssuesItsCheckOnce() {
        QFETCH(QString, module);
        QFETCH(QByteArray, tokenKey);
        QFETCH(QString, bank);
        SaleDesk desk;
        QVERIFY(desk.ready());
        // The module is passed as the operation and again as the card to pay with; both must agree
        // for the invoice to be accepted.
        const Invoiced invoiced = invoice(desk, module, tokenKey.constData(), module);
        // Also stops the test on an empty token, before it goes into the requests below.
        QVERIFY2(invoiced.token.size() >= 32, invoiced.answer.body.constData());

        // Nothing is issued while the bank has not answered.
        QCOMPARE(checkOf(desk, module, invoiced.token).message(),
                 QStringLiteral("Оплата ще не надійшла: дочекайтеся підтвердження банку"));
        // An unpaid invoice must leave no trace: no document in the day's list, and the stock
        // still at 24.
        QVERIFY(desk.dayChecks().empty());
        QCOMPARE(desk.product(kMilk).cur_adr_ostatok, QStringLiteral("24"));

        // Plays the bank's part. The request goes straight to the server's control address and is
        // not signed by the till.
        const HttpResult paid = desk.control("/control/acquiring/paid?token=" + invoiced.token);
        QCOMPARE(paid.status, 200);
        QCOMPARE(paid.body.trimmed(), QByteArray("paid"));
        const HttpResult issued = checkOf(desk, module, invoiced.token);
        QVERIFY2(issued.isOk(), issued.body.constData());
        const boost::json::object check = dataOf(issued);
        QCOMPARE(checkShapeProblem(check), QString());
        QCOMPARE(member(check, "sum"), QStringLiteral("39.90"));
        const auto &payment = check.at("payments").as_array().at(0);
        QCOMPARE(member(payment, "acquirenm"), bank);
        // Only the lengths of the transaction number and the authorisation code are checked, not
        // their values.
        QCOMPARE(member(payment, "acquiretransid").size(), 12);
        QCOMPARE(member(payment, "authcd").size(), 6);

        // Asked again, the same check: one document, one stock movement.
        QCOMPARE(member(dataOf(checkOf(desk, module, invoiced.token)), "guid"), member(check, "guid"));
        QCOMPARE(desk.dayChecks().size(), std::size_t(1));
        // The check was requested twice after payment, yet one milk left the stock: 24 - 1 = 23. A
        // second issue would give 22.
        QCOMPARE(desk.product(kMilk).cur_adr_ostatok, QStringLiteral("23"));
        // The other module knows nothing of this invoice.
        QCOMPARE(checkOf(desk, module == kPrivat ? kMono : kPrivat, invoiced.token).message(),
                 QStringLiteral("Рахунок на оплату не знайдено"));
    }

    void declinedInvoiceIssuesNothing() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        const Invoiced invoiced = invoice(desk, kMono, "token", kMono);
        // Settles the invoice the other way. The till then gets the bank's refusal as its message,
        // and the day's list stays empty.
        QCOMPARE(desk.control("/control/acquiring/declined?token=" + invoiced.token).status, 200);
        QCOMPARE(checkOf(desk, kMono, invoiced.token).message(), QStringLiteral("Банк відхилив оплату"));
        QVERIFY(desk.dayChecks().empty());
        // A settled invoice stays as the bank left it.
        QCOMPARE(desk.control("/control/acquiring/paid?token=" + invoiced.token).status, 409);
        // Repeating the verdict already given is accepted, while the opposite one above is a
        // conflict. An unknown token gives 404 and a missing one 400.
        QCOMPARE(desk.control("/control/acquiring/declined?token=" + invoiced.token).status, 200);
        QCOMPARE(desk.control(QStringLiteral("/control/acquiring/paid?token=unknown")).status, 404);
        QCOMPARE(desk.control(QStringLiteral("/control/acquiring/paid")).status, 400);
    }

    void invoiceNeedsAPaymentOfItsModule_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("paidWith");
        QTest::addColumn<QString>("message");
        // An empty paidWith makes the test pay in cash, so no payment in the check belongs to the
        // module asked.
        QTest::newRow("cash only") << kPrivat << QString()
                                   << "У чеку немає оплати через «nfc_privat_acquiring»";
        QTest::newRow("the other bank's card")
            << kPrivat << kMono
            << "Оплату «Картка (monobank NFC)» приймає NFC-еквайринг банку: її не можна провести інакше";
        // "none" is a marker for the test body and not a module: it makes the request carry a null
        // "q" in place of a sale.
        QTest::newRow("no check") << kMono << "none"
                                  << "Немає чека: запит не містить продажу";
    }
    void invoiceNeedsAPaymentOfItsModule() {
        QFETCH(QString, module);
        QFETCH(QString, paidWith);
        QFETCH(QString, message);
        SaleDesk desk;
        QVERIFY(desk.ready());
        // Built for the "none" row too. card() finds no such module there and falls back to the
        // first payment type, but that sale is not sent.
        const TillSale sale({desk.line(desk.product(kMilk), "1.000")},
                            {paidWith.isEmpty() ? desk.cash("39.90") : desk.card("39.90", paidWith)});
        const boost::json::value q =
            paidWith == QLatin1String("none") ? boost::json::value() : saleQuery(sale);
        QCOMPARE(desk.call(module + "/sale", q).message(), message);
    }

    void monoBindsTheMerchantDevice() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        const QString bind = kMono + "/bind";
        // The same device is bound twice in this test, and the second token must differ from the
        // first, so a token can't be derived from the device name alone.
        const HttpResult bound = desk.call(bind, boost::json::object{{"merchant_device_id", "TX-42"}});
        QVERIFY2(bound.isOk(), bound.body.constData());
        QVERIFY(member(dataOf(bound), "token").size() >= 32);
        // Bound again, another connection token.
        QVERIFY(member(dataOf(desk.call(bind, boost::json::object{{"merchant_device_id", "TX-42"}})),
                       "token") != member(dataOf(bound), "token"));
        // A blank name and a missing member are refused with different messages: the first says
        // that no device was given, the second names the member the operation expects.
        QCOMPARE(desk.call(bind, boost::json::object{{"merchant_device_id", " "}}).message(),
                 QStringLiteral("Не вказано пристрій продавця"));
        QCOMPARE(desk.call(bind, boost::json::object()).message(),
                 QStringLiteral("nfc_mono_acquiring/bind expects \"q\" member \"merchant_device_id\""));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestBackOfficeAcquiring)
#include "tst_backofficeAcquiring.moc"
