/*
 * Runs the sale, shift, history and acquiring operations of the till against a scripted server and
 * checks both the request that left and the result that came back. A test queues its answers in an
 * ApiFixture, calls the coroutine through QCoro::waitFor, then reads the sent paths, the "q" of
 * the signed claims and the client's err(). The answers must be queued first, in the order of the
 * calls, because waitFor blocks until the operation has ended. The helpers in the unnamed
 * namespace build sale maps as JSON text and start operations by name, which lets one data table
 * drive many operations.
 */
#include "api/apiFixture.h"
#include "platform/preferences.h"
#include "sales/acquiringOperations.h"
#include "sales/saleSubmission.h"
#include "sales/salesOperations.h"
#include "support/consoleCapture.h"
#include "support/testMain.h"

#include <QTemporaryDir>
#include <QTest>
#include <boost/json/array.hpp>

using namespace tovira;
using namespace tovira::test;

// Makes the type known to Qt's metatype system so that a whole scripted answer can be a column of
// test data. The macro has to stand at global scope, hence the full name.
Q_DECLARE_METATYPE(tovira::test::ScriptedResponse)

namespace {

// The sale sent as the till sends it, through a journal of its own: the issued check or nothing.
std::optional<Check> sendSale(ToviraAPI &api, SaleMap &sale) {
    // A new folder for each call keeps journal entries of one sale out of the next. It is declared
    // before the journal, so it is destroyed, and removed from disk, after the journal is gone.
    QTemporaryDir folder;
    SaleJournal journal(folder.path());
    return QCoro::waitFor(submitSale(api, journal, sale)).check;
}

// One cart line as the cart writes it into the sale map's "products".
struct CartLine {
    // Amounts stay text so that a test controls the exact spelling. The check has its own form:
    // the quantity "3" is sent as "3.000", while "0.350" goes out as it is.
    QString code;
    QString price;
    QString quantity;
    QString discount; // the cart's own text: shortest form of the share, or "0"
    // Text here but an integer in the check, as is taxGroup: "1" is sent as 1. An empty text
    // cannot be converted, and the sale then fails before anything is sent.
    QString unitId;
    QString taxGroup;
    QString barcode;
    QStringList labels;
};

boost::json::value labelsOf(const QStringList &labels) {
    // A line without labels carries JSON null, not an empty array. The check still has to show
    // "excise_labels":[] for it, which the expected texts below verify.
    if (labels.isEmpty())
        return nullptr;
    boost::json::array array;
    for (const QString &label : labels)
        array.emplace_back(fields::jsonText(label));
    return array;
}

// The members and their order are the cart's (saleMap.cpp).
QString productsText(const QList<CartLine> &lines) {
    boost::json::array array;
    for (const CartLine &l : lines) {
        boost::json::object line;
        // Writes text members only, so even numbers such as "tax_group" are stored in quotes. The
        // labels are an array or null and are therefore assigned directly.
        const auto put = [&line](const char *key, const QString &value) {
            line[key] = fields::jsonText(value);
        };
        put("store_u_id", "517");
        put("product_u_id", l.code);
        put("category_u_id", "4");
        // The name is put in to show that it is dropped: the expected check has "name":"" for each
        // line.
        put("name", "Товар " + l.code);
        put("quantity", l.quantity);
        // A share of "0" means no discount and becomes null in the check. Any other share is
        // rounded to two decimals, for example "2.5508796136598826" to "2.55".
        put("discount_sum", l.discount);
        put("barcode", l.barcode);
        line["excise_labels"] = labelsOf(l.labels);
        put("code_uktzed", "");
        put("unit_id", l.unitId);
        put("is_refund", "0");
        put("priceRetailUAH", l.price);
        put("cost", "");
        put("price", l.price);
        put("sale", l.price);
        put("code", l.code);
        put("track", "1");
        put("tax_group", l.taxGroup);
        array.emplace_back(std::move(line));
    }
    // AsStored keeps the order of the insertions above. Sorting here would hide whether the sale
    // request sorts the members itself.
    return QString::fromStdString(json::write(array, json::KeyOrder::AsStored));
}

// The cash payment as the payment screen writes it into "payments".
QString cashPayment(const QString &value, const QString &provided, const QString &remains) {
    boost::json::object payment;
    payment["label"] = "Готівка";
    payment["fiscal"] = "0";
    // A text that the check turns into the integer 0. The failing-payment row searches for exactly
    // "pay_code":"0", so a change of this value or its form has to be made there too.
    payment["pay_code"] = "0";
    payment["module"] = "";
    payment["value"] = fields::jsonText(value);
    payment["provided"] = fields::jsonText(provided);
    payment["remains"] = fields::jsonText(remains);
    return QString::fromStdString(json::write(boost::json::array{payment}, json::KeyOrder::AsStored));
}

// A sale map as the cart builds it and the payment screen completes it.
SaleMap saleMap(const QString &subtotal, const QString &discount, const QString &total,
                const QString &products, const QString &clientId, const QString &payments) {
    // All parameters are texts of the same type, so the compiler does not notice swapped
    // arguments. The order is subtotal, discount, total, products, client, payments.
    SaleMap sale;
    // The check's "name" comes from the subtotal, not the total: with a subtotal of 86.97 and a
    // total of 78.27 the expected request has "name":"86.97".
    sale.insert("subtotal", subtotal);
    sale.insert("discount", discount);
    sale.insert("total", total);
    sale.insert("products", products);
    sale.insert("comment", "");
    sale.insert("client_id", clientId);
    sale.insert("created_by", "7");
    sale.insert("modified_by", "7");
    sale.insert("payments", payments);
    // The text "false" goes out as the JSON value false at the top of the check, whereas the lines
    // keep their "is_refund" as the text "0".
    sale.insert("is_refund", "false");
    sale.insert("refund_from", "");
    sale.insert("refund_from_fiscal", "");
    return sale;
}

// The cart's worked example: A 10.00 x 3, B 25.50 x 1 with two excise labels, the weighed C 89.90 x
// 0.350; `shares` the line discounts as the cart keeps them.
QList<CartLine> workedExample(const QStringList &shares) {
    // `shares` must hold at least three entries, one per line. Without discounts the lines give
    // 30.00 + 25.50 + 31.465 = 86.965, which the sale maps carry as 86.97.
    return {{"A", "10.00", "3", shares[0], "1", "1", "4820000000017", {}},
            {"B", "25.50", "1", shares[1], "1", "1", "", {"A1", "B2"}},
            {"C", "89.90", "0.350", shares[2], "2", "3", "", {}}};
}

// The sale without discount or customer, paid exactly: provided equals the value and nothing
// remains.
SaleMap plainSale() {
    return saleMap("86.97", "0.0", "86.97", productsText(workedExample({"0", "0", "0"})), "",
                   cashPayment("86.97", "86.97", "0.00"));
}

// The "q" of the n-th request exactly as it was written into the signed token.
QByteArray sentQ(const ApiFixture &f, qsizetype n) {
    // Works on the raw bytes instead of parsing them, because parsing would lose the member order
    // and spelling that the tests compare.
    const QByteArray claims = f.sentClaims(n);
    const qsizetype at = claims.indexOf(R"("q":)");
    // Skips the four characters of "q": and drops the last byte, the closing brace of the claims.
    // This holds only while "q" is the last claim: {"a":1,"q":{}} gives {}. Without a "q" the
    // result is empty, which fails a comparison with an expected text.
    return at < 0 ? QByteArray() : claims.mid(at + 4).chopped(1);
}

// The answer used wherever an issued check is needed. Adjacent raw strings join into one text
// without separators, so every comma and bracket between the parts must be inside them.
const QByteArray issuedCheck =
    R"({"status":"ok","data":{"guid":"g-77","ordertaxnum":"3000111222","is_refund":"false","sum":"78.27",)"
    R"("sales":[{"code":"A","product_name":"Товар A","quantity":"3","price":"10.00","letters":"А"}],)"
    R"("payments":[{"pay_code":"0","value":"78.27","label":"Готівка"}],"taxes":"",)"
    R"("local_link":"https://check.tovira.ua/c/77"}})";

// Runs the shift change `name` once against the fixture; nothing when `name` is not a shift change.
std::optional<ShiftChange> runShiftChange(const QString &name, ApiFixture &f) {
    // The sums passed here, "500" and "120.50", are the ones the shiftChanges rows expect in "q",
    // so both places have to change together.
    if (name == "openShift")
        return QCoro::waitFor(openShift(f.client));
    if (name == "closeShift")
        return QCoro::waitFor(closeShift(f.client));
    if (name == "depositing")
        return QCoro::waitFor(depositing(f.client, "500"));
    if (name == "withdrawaling")
        return QCoro::waitFor(withdrawaling(f.client, "120.50"));
    // An empty result means that the name is unknown, not that the change failed. That lets
    // runOperation go on to its other names.
    return std::nullopt;
}

// Runs the operation `name` once against the fixture; whether it gave a result.
bool runOperation(const QString &name, ApiFixture &f, Preferences &prefs) {
    // Built for every operation, though just the sale and the two token requests use it.
    SaleMap sale = plainSale();
    const auto gave = [](const auto &result) { return result.has_value(); };
    if (name == "sale")
        return gave(sendSale(f.client, sale));
    if (name == "getSales")
        return gave(QCoro::waitFor(getSales(f.client, {{"limit", "1"}, {"offset", "1"}})));
    if (name == "getCheck")
        return gave(QCoro::waitFor(getCheck(f.client, {{"guid", "g-1"}})));
    // getShift returns a state and not an optional. A closed shift counts as a result here; only a
    // failed read gives false.
    if (name == "getShift")
        return !QCoro::waitFor(getShift(f.client)).failed();
    // The optional only tells whether the name was a shift change. Success is accepted(), since a
    // refused change also comes back as a filled object.
    if (const std::optional<ShiftChange> change = runShiftChange(name, f))
        return change->accepted();
    if (name == "getTerminalToken")
        return gave(QCoro::waitFor(getTerminalToken(f.client, sale)));
    if (name == "getTapXPhoneToken")
        return gave(QCoro::waitFor(getTapXPhoneToken(f.client, sale)));
    if (name == "getTerminalResponse")
        return gave(QCoro::waitFor(getTerminalResponse(f.client, "inv-1")));
    if (name == "getMonoTerminalResponse")
        return gave(QCoro::waitFor(getMonoTerminalResponse(f.client, "inv-1")));
    if (name == "bindMerchantDeviceId")
        return gave(QCoro::waitFor(bindMerchantDeviceId(f.client, prefs, "MD-5")));
    // Aborts instead of returning false: failures() expects false, so a misspelled name in its
    // table would otherwise pass unnoticed.
    qFatal("unknown operation %s", qPrintable(name));
}

} // namespace

// Qt Test calls the private slots as tests and runs a slot once per row when a slot of the same
// name with _data exists. Each test, or each pass of its loop, makes its own ApiFixture, so
// request numbers start at 0 and err() does not carry over.
class TestSalesOperations : public QObject {
    Q_OBJECT
private slots:
    // The sale of the cart's worked example, as the payment screen hands it over: the check is
    // sent with every member sorted, lines and payments included, and the issued check comes back.
    void saleSendsTheCartsCheck_data() {
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QByteArray>("q");

        // Shared by both rows, which differ in line discounts and client only. The cart's payment
        // has no "paysys"; the check adds it with empty members. The trailing comma lets the piece
        // be joined to the next one.
        const QByteArray payments =
            R"("payments":[{"fiscal":"0","label":"Готівка","pay_code":0,"paysys":{"acquirenm":"","acquiretransid":"",)"
            R"("authcd":"","deviceid":"","epzdetails":"","name":""},"provided":"100.00","remains":"21.73",)"
            R"("value":"78.27"}],)";
        // The arguments are finished JSON, quotes included: R"("3.00")" for a text or null for no
        // discount. Passing a bare 3.00 would expect a number instead.
        const auto lines = [](const char *a, const char *b, const char *c) {
            return QByteArray(
                       R"("sales":[{"barcode":"4820000000017","code":"","code_uktzed":"","discount_sum":)") +
                   a +
                   R"(,"excise_labels":[],"is_refund":"0","is_weight":"","name":"","price":"10.00",)"
                   R"("product_code":"A","quantity":"3.000","tax_group":1,"unit_id":1,"units_code":"","units_name":""},)"
                   R"({"barcode":"","code":"","code_uktzed":"","discount_sum":)" +
                   b +
                   R"(,"excise_labels":["A1","B2"],"is_refund":"0","is_weight":"","name":"","price":"25.50",)"
                   R"("product_code":"B","quantity":"1.000","tax_group":1,"unit_id":1,"units_code":"","units_name":""},)"
                   R"({"barcode":"","code":"","code_uktzed":"","discount_sum":)" +
                   c +
                   R"(,"excise_labels":[],"is_refund":"0","is_weight":"","name":"","price":"89.90",)"
                   R"("product_code":"C","quantity":"0.350","tax_group":3,"unit_id":2,"units_code":"","units_name":""}],)";
        };
        // The rounded shares 3.00 + 2.55 + 3.15 make 8.70, and 86.97 - 8.70 gives the 78.27 that
        // is paid. The client id "42" must arrive as the number 42.
        QTest::newRow("10 % off, a customer")
            << QStringList{"3.0010348395998623", "2.5508796136598826", "3.1475853742669884"} << "42"
            << R"({"client_id":42,"comment":"","is_refund":false,"local_link":"","name":"86.97",)"
               R"("operation_type":"","orgnm":"",)" +
                   payments + R"("refund_from":"","refund_from_fiscal":"",)" +
                   lines(R"("3.00")", R"("2.55")", R"("3.15")") + R"("send_email":"","send_sms":""})";
        // An empty client id stays the text "" where a filled one becomes a number, and shares of
        // "0" become null.
        QTest::newRow("no discount, no customer")
            << QStringList{"0", "0", "0"} << ""
            << R"({"client_id":"","comment":"","is_refund":false,"local_link":"","name":"86.97",)"
               R"("operation_type":"","orgnm":"",)" +
                   payments + R"("refund_from":"","refund_from_fiscal":"",)" + lines("null", "null", "null") +
                   R"("send_email":"","send_sms":""})";
    }

    void saleSendsTheCartsCheck() {
        QFETCH(QStringList, shares);
        QFETCH(QString, clientId);
        QFETCH(QByteArray, q);
        ApiFixture f;
        f.server.enqueueJson(issuedCheck);
        const QString products = productsText(workedExample(shares));
        // The amounts are the same for both rows. The discount is the unrounded sum of the first
        // row's shares, and the change is 100.00 - 78.27 = 21.73.
        SaleMap sale = saleMap("86.97", "8.699499827526733", "78.27", products, clientId,
                               cashPayment("78.27", "100.00", "21.73"));

        const auto check = sendSale(f.client, sale);

        QCOMPARE(f.sentPaths(), QStringList{"/1.0/rro/sale"});
        // Compares byte for byte, so member order, quotes and the number of decimals all count.
        QCOMPARE(sentQ(f, 0), q);
        // QVERIFY leaves the test function on failure, which keeps the lines below from
        // dereferencing an empty optional.
        QVERIFY(check);
        QCOMPARE(check->ordertaxnum, "3000111222");
        QCOMPARE(check->sales.first().letters, "А");
        QCOMPARE(check->local_link, "https://check.tovira.ua/c/77");
        // The map is the cashier's as it was: the check's lines are read from it, not written into it.
        QVERIFY(!sale.contains("sales"));
    }

    // A sale map that cannot be read or written as a check sends nothing at all, and says why.
    void saleThatCannotBeMadeSendsNothing_data() {
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("reason");

        const QString payments = cashPayment("86.97", "86.97", "0.00");
        QList<CartLine> noUnit = workedExample({"0", "0", "0"});
        noUnit[1].unitId = "";
        QList<CartLine> noTaxGroup = workedExample({"0", "0", "0"});
        noTaxGroup[2].taxGroup = "";
        QList<CartLine> noPrice = workedExample({"0", "0", "0"});
        noPrice[0].price = "";
        // Only the start of err() is compared, and more text may follow. "Cannot be written" marks
        // a sale that was read but has a value the check cannot take; "cannot be read" in the last
        // two rows marks a failure one step earlier.
        QTest::newRow("a product without unit id")
            << productsText(noUnit) << payments << R"(the check cannot be written: sales[1].unit_id: "" )";
        QTest::newRow("a product without tax group")
            << productsText(noTaxGroup) << payments
            << R"(the check cannot be written: sales[2].tax_group: "" )";
        QTest::newRow("a product without price")
            << productsText(noPrice) << payments << R"(the check cannot be written: sales[0].price: "" )";
        QTest::newRow("a payment code that is not an integer")
            << productsText(workedExample({"0", "0", "0"}))
            << QString(payments).replace(R"("pay_code":"0")", R"("pay_code":"cash")")
            << "the sale cannot be read: payments[0].pay_code:";
        QTest::newRow("lines that are not JSON")
            << "[{" << payments << "the sale cannot be read: sales: a text that is not JSON";
    }

    void saleThatCannotBeMadeSendsNothing() {
        QFETCH(QString, products);
        QFETCH(QString, payments);
        QFETCH(QString, reason);
        // The list holds plain character literals, so each pass builds a new QString from one;
        // that is why the variable is not a reference.
        for (const QString operation : {"sale", "getTerminalToken", "getTapXPhoneToken"}) {
            ApiFixture f;
            // Puts an older text in err() first. The check on its start below then proves that the
            // operation replaced it and did not leave a stale reason.
            f.client.err("an earlier failure");
            SaleMap sale = saleMap("86.97", "0.0", "86.97", products, "", payments);
            // Starts as true so that only a call that really returned nothing can satisfy the
            // check below.
            bool gave = true;
            if (operation == "sale")
                gave = sendSale(f.client, sale).has_value();
            else if (operation == "getTerminalToken")
                gave = QCoro::waitFor(getTerminalToken(f.client, sale)).has_value();
            else
                gave = QCoro::waitFor(getTapXPhoneToken(f.client, sale)).has_value();
            QVERIFY2(!gave, qPrintable(operation));
            // No answer is queued either: the sale has to fail before the client contacts the
            // server.
            QCOMPARE(f.server.requests().size(), 0);
            QVERIFY2(f.client.err().startsWith(reason), qPrintable(operation + ": " + f.client.err()));
            QVERIFY(!sale.contains("sales"));
        }
    }

    // Every operation fails when the back office refuses, answers something else than a JSON
    // object, or cannot be reached; err() then says why. A refused shift change is no success and a
    // refused shift read is no closed shift.
    void failures_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<QString>("err"); // "*": any text but ""

        // Each operation is paired with the path it must call, without the "/1.0/" that failures()
        // puts in front. The loop makes five rows of each pair, so an operation added here is
        // covered by all five kinds of failure.
        const QList<std::pair<QString, QString>> operations{
            {"sale", "rro/sale"},
            {"getSales", "check/get_checks"},
            {"getCheck", "check/get_check"},
            {"getShift", "rro/shift"},
            {"openShift", "rro/depositing"},
            {"closeShift", "rro/close"},
            {"depositing", "rro/depositing"},
            {"withdrawaling", "rro/withdrawal"},
            {"getTerminalToken", "nfc_privat_acquiring/sale"},
            {"getTapXPhoneToken", "nfc_mono_acquiring/sale"},
            {"getTerminalResponse", "nfc_privat_acquiring/check"},
            {"getMonoTerminalResponse", "nfc_mono_acquiring/check"},
            {"bindMerchantDeviceId", "nfc_mono_acquiring/bind"},
        };
        for (const auto &[operation, path] : operations) {
            // The row names are formatted printf style and need a char pointer, so the UTF-8 bytes
            // are kept in a variable that outlives the calls.
            const QByteArray name = operation.toUtf8();
            QTest::addRow("%s refused", name.constData())
                << operation << path
                << ScriptedResponse::json(R"({"status":"error","message":"Зміну не відкрито"})")
                << "api: Зміну не відкрито";
            // For "getShift" the data 0 would mean a closed shift if the status were "ok". With
            // the status "fail" it must count as a refusal, and the absent message shows up as
            // "null".
            QTest::addRow("%s refused without a message", name.constData())
                << operation << path << ScriptedResponse::json(R"({"status":"fail","data":0})")
                << "api: null";
            // The body alone would be a success. The HTTP status 500 has to win over it.
            QTest::addRow("%s answered 500", name.constData())
                << operation << path << ScriptedResponse::json(R"({"status":"ok","data":0})", 500)
                << "no response";
            QTest::addRow("%s answered a page", name.constData())
                << operation << path << ScriptedResponse::typed("<html>502</html>", "text/html")
                << "the answer is not a JSON object";
            // The text comes from the broken connection and not from a fixed wording, so the row
            // only asks that there is one.
            QTest::addRow("%s unreachable", name.constData())
                << operation << path << ScriptedResponse::hangUp() << "*";
        }
    }

    void failures() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(ScriptedResponse, answer);
        QFETCH(QString, err);
        ApiFixture f;
        MemoryPreferences prefs;
        // One answer is enough, since each operation is expected to make a single request, as the
        // list of sent paths confirms.
        f.server.enqueue(answer);

        QVERIFY(!runOperation(operation, f, prefs));

        QCOMPARE(f.sentPaths(), QStringList{"/1.0/" + path});
        if (err == "*")
            QVERIFY(!f.client.err().isEmpty());
        else
            QCOMPARE(f.client.err(), err);
        // Matters for the "bindMerchantDeviceId" rows: a binding that failed must not be
        // remembered as done.
        QVERIFY(!prefs.values.contains("tapXPhoneDeviceId"));
    }

    // `data` of an accepted "rro/shift": an open shift, the one answer that means closed, or a failure.
    void getShift_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("cashLefts");
        QTest::addColumn<QString>("failure");

        // The states travel through the table as int, so the enum needs no registration as a
        // metatype.
        const int open = int(ShiftResult::State::Open);
        const int closed = int(ShiftResult::State::Closed);
        const int failed = int(ShiftResult::State::Failed);
        // Numbers are accepted where the shift keeps text: the id 15 is read as "15" and 1250.5 as
        // "1250.5".
        QTest::newRow("open") << QByteArray(R"({"id":15,"cash_lefts":1250.5,"sales":{"Готівка":"300.00"}})")
                              << open << "15"
                              << "1250.5"
                              << "";
        // An absent "cash_lefts" is no failure. The field then holds the text "null", as do the id
        // and the cash of a shift that is closed or could not be read.
        QTest::newRow("open without cash left") << QByteArray(R"({"id":"16"})") << open << "16"
                                                << "null"
                                                << "";
        QTest::newRow("0 is closed") << QByteArray("0") << closed << "null"
                                     << "null"
                                     << "";
        // Zero is recognised by value and not by spelling. Of the rows below, neither the text "0"
        // nor the number 1 counts as closed.
        QTest::newRow("0.0 is closed") << QByteArray("0.0") << closed << "null"
                                       << "null"
                                       << "";
        QTest::newRow("null") << QByteArray("null") << failed << "null"
                              << "null"
                              << "unreadable answer: data: null where an object was expected";
        // A null QByteArray tells getShift() to leave "data" out of the answer altogether, unlike
        // the row above, which sends a JSON null.
        QTest::newRow("missing") << QByteArray() << failed << "null"
                                 << "null"
                                 << "unreadable answer: data: missing where an object was expected";
        QTest::newRow("the text 0") << QByteArray(R"("0")") << failed << "null"
                                    << "null"
                                    << "unreadable answer: data: a text where an object was expected";
        QTest::newRow("another number") << QByteArray("1") << failed << "null"
                                        << "null"
                                        << "unreadable answer: data: a number where an object was expected";
        // The id is readable here, yet the result still has "null" as its id: one bad member fails
        // the whole read and no half-filled shift comes out.
        QTest::newRow("unreadable totals")
            << QByteArray(R"({"id":"15","sales":[1]})") << failed << "null"
            << "null"
            << "unreadable answer: data.sales: an array where an object was expected";
    }

    void getShift() {
        QFETCH(QByteArray, data);
        QFETCH(int, state);
        QFETCH(QString, id);
        QFETCH(QString, cashLefts);
        QFETCH(QString, failure);
        ApiFixture f;
        f.server.enqueueJson(data.isNull() ? R"({"status":"ok"})" : R"({"status":"ok","data":)" + data + "}");

        // The namespace is required. Inside this class the plain name finds the test slot
        // getShift() and hides the free function.
        const ShiftResult result = QCoro::waitFor(tovira::getShift(f.client));

        QCOMPARE(sentQ(f, 0), "{}");
        QCOMPARE(int(result.state), state);
        QCOMPARE(result.shift.id, id);
        QCOMPARE(result.shift.cash_lefts, cashLefts);
        QCOMPARE(result.failure, failure);
        if (!failure.isEmpty())
            QCOMPARE(f.client.err(), failure);
    }

    void shiftChanges_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("q");
        // Opening a shift and depositing call the same path. Only "q" tells them apart: {} opens,
        // and a "depositing_sum" deposits.
        QTest::newRow("open") << "openShift"
                              << "/1.0/rro/depositing" << QByteArray("{}");
        QTest::newRow("close") << "closeShift"
                               << "/1.0/rro/close" << QByteArray("{}");
        QTest::newRow("deposit") << "depositing"
                                 << "/1.0/rro/depositing" << QByteArray(R"({"depositing_sum":"500"})");
        QTest::newRow("withdraw") << "withdrawaling"
                                  << "/1.0/rro/withdrawal" << QByteArray(R"({"withdrawal_sum":"120.50"})");
    }

    void shiftChanges() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QByteArray, q);
        ApiFixture f;
        // Not used by shift changes, but runOperation takes the preferences for every operation.
        MemoryPreferences prefs;
        f.server.enqueueJson(R"({"status":"ok","data":{"id":"15"}})");
        QVERIFY(runOperation(operation, f, prefs));
        QCOMPARE(f.sentPaths(), QStringList{path});
        QCOMPARE(sentQ(f, 0), q);
    }

    // A shift change tells the back office's "no", with its words, from an answer that never came
    // or cannot be read: only the first says the change was not made.
    void shiftChangeOutcomes_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason"); // "*": any text but ""

        // Accepted and Refused are both definite answers. Unknown leaves open whether the back
        // office made the change, which a caller must not treat as a refusal.
        const int accepted = int(ShiftChange::Outcome::Accepted);
        const int refused = int(ShiftChange::Outcome::Refused);
        const int unknown = int(ShiftChange::Outcome::Unknown);
        for (const QString operation : {"openShift", "closeShift", "depositing", "withdrawaling"}) {
            const QByteArray name = operation.toUtf8();
            QTest::addRow("%s accepted", name.constData())
                << operation << ScriptedResponse::json(R"({"status":"ok","data":{"id":"15"}})") << accepted
                << "";
            // The reason is the bare message, to be compared with err(), which failures() expects
            // with "api: " in front of it.
            QTest::addRow("%s refused", name.constData())
                << operation
                << ScriptedResponse::json(R"({"status":"error","message":"Недостатньо готівки в касі"})")
                << refused << "Недостатньо готівки в касі";
            // A refusal without a message gives an empty reason, not the "null" that err() shows
            // for it.
            QTest::addRow("%s refused without words", name.constData())
                << operation << ScriptedResponse::json(R"({"status":"fail"})") << refused << "";
            // The body reads like a refusal, but with status 500 it is not taken as one, and the
            // outcome stays Unknown.
            QTest::addRow("%s answered 500", name.constData())
                << operation << ScriptedResponse::json(R"({"status":"error","message":"x"})", 500) << unknown
                << "*";
            QTest::addRow("%s answered a page", name.constData())
                << operation << ScriptedResponse::typed("<html>502</html>", "text/html") << unknown << "*";
            QTest::addRow("%s unreachable", name.constData())
                << operation << ScriptedResponse::hangUp() << unknown << "*";
        }
    }

    void shiftChangeOutcomes() {
        QFETCH(QString, operation);
        QFETCH(ScriptedResponse, answer);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        ApiFixture f;
        f.server.enqueue(answer);

        // Called directly because runOperation returns a bool, which would merge Refused and
        // Unknown.
        const std::optional<ShiftChange> change = runShiftChange(operation, f);

        QVERIFY(change);
        QCOMPARE(int(change->outcome), outcome);
        QCOMPARE(change->accepted(), outcome == int(ShiftChange::Outcome::Accepted));
        if (reason == "*")
            QVERIFY(!change->reason.isEmpty());
        else
            QCOMPARE(change->reason, reason);
    }

    void historyReads() {
        ApiFixture f;
        // The three answers serve the three getSales calls below in this order. The first has no
        // "data" at all, which means an empty history and not an error.
        f.server.enqueueJson(R"({"status":"ok"})");
        f.server.enqueueJson(
            R"({"status":"ok","data":[{"id":"1","guid":"g-1","is_refund":false},{"id":"2"}]})");
        // The second entry has a number where "sum" must be a text. That one member makes the
        // whole list fail, although the first entry is readable.
        f.server.enqueueJson(R"({"status":"ok","data":[{"id":"1"},{"id":"2","sum":78.27}]})");

        const auto none = QCoro::waitFor(getSales(f.client, {{"limit", "1"}, {"offset", "1"}}));
        QVERIFY(none);
        QVERIFY(none->data.isEmpty());
        QCOMPARE(sentQ(f, 0), R"({"limit":"1","offset":"1"})");
        // An entry may lack most members: {"id":"2"} in this answer is accepted.
        const auto two = QCoro::waitFor(getSales(f.client, {}));
        QVERIFY(two);
        QCOMPARE(two->data.size(), 2);
        QCOMPARE(two->data.first().guid, "g-1");
        QVERIFY(!QCoro::waitFor(getSales(f.client, {})));
        QCOMPARE(f.client.err(), "unreadable answer: data[1].sum: a number where a text was expected");
    }

    void checkReads() {
        ApiFixture f;
        f.server.enqueueJson(issuedCheck);
        // Unlike the history, a single check needs its "data": null is an error here.
        f.server.enqueueJson(R"({"status":"ok","data":null})");
        f.server.enqueueJson(R"({"status":"ok","data":{"payments":[{"value":"1"}]}})");

        const auto check = QCoro::waitFor(getCheck(f.client, {{"guid", "g-77"}}));
        QVERIFY(check);
        QCOMPARE(check->guid, "g-77");
        QCOMPARE(sentQ(f, 0), R"({"guid":"g-77"})");
        QVERIFY(!QCoro::waitFor(getCheck(f.client, {{"guid", "g-77"}})));
        QCOMPARE(f.client.err(), "unreadable answer: data: null where an object was expected");
        QVERIFY(!QCoro::waitFor(getCheck(f.client, {{"guid", "g-77"}})));
        // The message holds the full path to the member. A payment without "pay_code" fails the
        // check, while the other members this answer lacks are not what is reported.
        QCOMPARE(f.client.err(),
                 "unreadable answer: data.payments[0].pay_code: missing where an integer was expected");
    }

    // The same sale: "rro/sale" sorts every member, the acquiring token requests keep the check's order.
    void tokenRequestsKeepTheChecksOrder() {
        ApiFixture f;
        // The two services name their token differently: getTerminalToken reads "jwt",
        // getTapXPhoneToken reads "token". Swapping these answers would make both calls fail.
        f.server.enqueueJson(R"({"status":"ok","data":{"jwt":"privat-jwt"}})");
        f.server.enqueueJson(R"({"status":"ok","data":{"token":"mono-token"}})");
        f.server.enqueueJson(issuedCheck);
        SaleMap sale = plainSale();
        // Replaces the empty client of the plain sale, so the number 42 can be looked for in the
        // requests.
        sale.insert("client_id", "42");

        QCOMPARE(QCoro::waitFor(getTerminalToken(f.client, sale)), std::optional<QString>("privat-jwt"));
        QCOMPARE(QCoro::waitFor(getTapXPhoneToken(f.client, sale)), std::optional<QString>("mono-token"));
        QVERIFY(sendSale(f.client, sale));

        // The extra parentheses are needed because the preprocessor would split the macro's
        // arguments at the commas inside the braces.
        QCOMPARE(f.sentPaths(), (QStringList{"/1.0/nfc_privat_acquiring/sale", "/1.0/nfc_mono_acquiring/sale",
                                             "/1.0/rro/sale"}));
        // Reaches from the start of the check through line A. Together with the ending compared
        // below it fixes the order of the top-level members at both ends, of one line and of the
        // payment; lines B and C are not compared here.
        const QByteArray ownOrder =
            R"({"orgnm":"","name":"86.97","is_refund":false,"refund_from":"","refund_from_fiscal":"","comment":"",)"
            R"("send_sms":"","send_email":"","client_id":42,"sales":[{"product_code":"A","name":"","quantity":"3.000",)"
            R"("discount_sum":null,"price":"10.00","code":"","barcode":"4820000000017","code_uktzed":"","unit_id":1,)"
            R"("units_name":"","units_code":"","is_weight":"","is_refund":"0","tax_group":1,"excise_labels":[]},)";
        QVERIFY2(sentQ(f, 0).startsWith(ownOrder), sentQ(f, 0).constData());
        QVERIFY(sentQ(f, 0).endsWith(
            R"("payments":[{"pay_code":0,"value":"86.97","label":"Готівка","fiscal":"0","provided":"86.97",)"
            R"("remains":"0.00","paysys":{"name":"","acquirenm":"","acquiretransid":"","epzdetails":"",)"
            R"("authcd":"","deviceid":""}}],"local_link":"","operation_type":""})"));
        // Both token requests must send identical bytes for the same sale, even though they go to
        // different paths.
        QCOMPARE(sentQ(f, 1), sentQ(f, 0));
        // "client_id" comes first in the sorted form but ninth in the check's own order, so this
        // start is enough to tell the two apart.
        QVERIFY(sentQ(f, 2).startsWith(R"({"client_id":42,"comment":"",)"));
    }

    // "data" of an accepted token request that holds no token text.
    void tokenAnswers_data() {
        // Whole answers and not just "data", so that a row can leave "data" out. The errors name
        // data.jwt because the test calls getTerminalToken.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("err");
        QTest::newRow("no data") << QByteArray(R"({"status":"ok"})")
                                 << "unreadable answer: data: missing where an object was expected";
        QTest::newRow("data a text") << QByteArray(R"({"status":"ok","data":"jwt"})")
                                     << "unreadable answer: data: a text where an object was expected";
        QTest::newRow("no token") << QByteArray(R"({"status":"ok","data":{}})")
                                  << "unreadable answer: data.jwt: no token";
        // A null token is reported just like an absent one, whereas a number gets the message
        // about the wrong type.
        QTest::newRow("token null") << QByteArray(R"({"status":"ok","data":{"jwt":null}})")
                                    << "unreadable answer: data.jwt: no token";
        QTest::newRow("token a number") << QByteArray(R"({"status":"ok","data":{"jwt":5}})")
                                        << "unreadable answer: data.jwt: a number where a text was expected";
    }

    void tokenAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, err);
        ApiFixture f;
        f.server.enqueueJson(answer);
        SaleMap sale = plainSale();
        QVERIFY(!QCoro::waitFor(getTerminalToken(f.client, sale)));
        QCOMPARE(f.client.err(), err);
    }

    void acquiringResponses() {
        ApiFixture f;
        // The same check is queued twice, so the two reads can be compared with each other as
        // whole objects.
        f.server.enqueueJson(issuedCheck);
        f.server.enqueueJson(issuedCheck);
        const auto privat = QCoro::waitFor(getTerminalResponse(f.client, "inv-1"));
        const auto mono = QCoro::waitFor(getMonoTerminalResponse(f.client, "inv-2"));
        QVERIFY(privat && mono);
        QCOMPARE(privat->ordertaxnum, "3000111222");
        QCOMPARE(*mono, *privat);
        QCOMPARE(f.sentPaths(),
                 (QStringList{"/1.0/nfc_privat_acquiring/check", "/1.0/nfc_mono_acquiring/check"}));
        // Both services receive the invoice number under the same member. Different numbers show
        // that each request carries its own.
        QCOMPARE(sentQ(f, 0), R"({"invoiceId":"inv-1"})");
        QCOMPARE(sentQ(f, 1), R"({"invoiceId":"inv-2"})");
    }

    // An accepted binding is remembered whether or not it carries a token; the token never reaches
    // the console.
    void binding_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("stored");
        using Token = std::optional<QString>;
        QTest::newRow("token") << QByteArray(R"({"status":"ok","data":{"token":"conn-secret"}})") << false
                               << Token("conn-secret") << true;
        // The accepted binding without a token returns nothing and still stores the device id, so
        // an empty result alone does not mean that the binding failed.
        QTest::newRow("no token") << QByteArray(R"({"status":"ok","data":{}})") << false << Token() << true;
        // A token of the wrong type makes the answer unreadable, and then the id is not stored
        // either. That differs from the absent token above.
        QTest::newRow("token a number")
            << QByteArray(R"({"status":"ok","data":{"token":5}})") << false << Token() << false;
        QTest::newRow("data not an object")
            << QByteArray(R"({"status":"ok","data":null})") << false << Token() << false;
        // The back office accepts and sends a token, but the preference cannot be written. The
        // token is then withheld as well, so a caller does not take the binding for complete.
        QTest::newRow("preference not stored")
            << QByteArray(R"({"status":"ok","data":{"token":"conn-secret"}})") << true << Token() << false;
    }

    void binding() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, failWrites);
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, stored);
        ApiFixture f;
        MemoryPreferences prefs;
        prefs.failWrites = failWrites;
        f.server.enqueueJson(answer);
        // Has to exist before the call, since it can only hold what is printed during its
        // lifetime.
        ConsoleCapture console;

        QCOMPARE(QCoro::waitFor(bindMerchantDeviceId(f.client, prefs, "MD-5")), token);

        QCOMPARE(sentQ(f, 0), R"({"merchant_device_id":"MD-5"})");
        // The fallback "(unset)" separates a key that was not written from one that was written
        // empty.
        QCOMPARE(prefs.values.value("tapXPhoneDeviceId", "(unset)"), stored ? "MD-5" : "(unset)");
        // The text must stay equal to the token in the rows above, or this check would pass
        // without proving anything.
        QVERIFY(!console.anyContains("conn-secret"));
        // The device id is expected on the console in every row. It also shows that the capture
        // works, which gives the absence of the token its meaning.
        QVERIFY(console.anyContains("MD-5"));
    }
};

// The .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file: it
// brings in the meta-object code through which Qt finds the test slots.
TOVIRA_TEST_GUILESS_MAIN(TestSalesOperations)
#include "tst_salesOperations.moc"
