/*
 * Checks decodeSales() by comparison: each document is also parsed into a JSON tree and read by
 * Sales::fromJson, and that second reading is the expected result. The rows therefore hold
 * documents and no expected values, and a difference in outcome, error text or any check fails the
 * row. A large generated answer is compared in the same way. The answer's status, which the tree
 * reading does not return, is tested on its own against fixed values.
 */
#include "sales/salesDecoder.h"
#include "sales/salesSample.h"
#include "support/testMain.h"
#include "text/jsonText.h"

#include <QTest>

using namespace tovira;

namespace {

using Outcome = SalesDecoding::Outcome;

// What the client makes of an answer through the tree: parsed as api() parses a body (a body that
// is not well-formed UTF-8 read again as its text), then Sales::fromJson.
struct TreeReading {
    // The checks are present only for Read, and the error text has a meaning only for Unreadable.
    Outcome outcome;
    std::optional<Sales> sales;
    QString error;
};

// The view does not own the bytes, so the document must outlive it. The length is passed
// explicitly, so reading does not stop at a zero byte.
std::string_view bytesOf(const QByteArray &document) {
    return {document.constData(), std::size_t(document.size())};
}

TreeReading readAsTree(const QByteArray &document) {
    auto parsed = json::parse(bytesOf(document));
    // fromUtf8() puts U+FFFD in place of malformed bytes, so the second attempt gets well-formed
    // text: a lone 0x80 inside a name becomes the bytes EF BF BD. A document that is broken as
    // JSON fails again and ends as NotJson.
    if (!parsed)
        parsed = json::parse(QString::fromUtf8(document).toStdString());
    if (!parsed)
        return {Outcome::NotJson, std::nullopt, {}};
    // Tested before as_object(), which requires an object; "null" and a top-level array are valid
    // JSON but end here.
    if (!parsed->is_object())
        return {Outcome::NotAnObject, std::nullopt, {}};
    QString error;
    auto sales = Sales::fromJson(parsed->as_object(), &error);
    // Values in braces are evaluated from left to right, so the outcome is chosen before the
    // checks are moved out.
    return {sales ? Outcome::Read : Outcome::Unreadable, std::move(sales), error};
}

// Used just for the message of a failed comparison. Keys without a member have no text in Sale to
// show and are passed over.
QString describe(const Sale &sale) {
    QStringList texts;
    for (const Sale::Key &key : Sale::keys())
        if (key.member)
            texts.append(sale.*key.member);
    return texts.join(u'|');
}

// Every "@" is replaced, so one template can carry the same bytes in several places and must not
// use the sign for anything else.
QByteArray withBytes(const char *where, const QByteArray &bytes) {
    return QByteArray(where).replace("@", bytes);
}

} // namespace

class TestSalesDecoder : public QObject {
    Q_OBJECT
private slots:
    // Every document is read by the decoder and through the tree; the two must agree on the
    // outcome, on every check and on the message.
    void agreesWithTreeReader_data() {
        // The documents are kept as bytes, not as QString, because a conversion would already mend
        // the malformed UTF-8 that some rows are about.
        QTest::addColumn<QByteArray>("document");

        // Readable answers.
        QTest::newRow("no data") << QByteArray(R"({"status":"ok"})");
        QTest::newRow("data null") << QByteArray(R"({"status":"ok","data":null})");
        QTest::newRow("data empty") << QByteArray(R"({"data":[]})");
        QTest::newRow("every key") << QByteArray(
            R"({"status":"ok","data":[{"id":"880001","customer_u_id":"15",
            "name":"Іван Петренко","phone":"+380671234567","subtotal":"100.00","discount":"10.00",
            "percentage":"10","sum":"90.00","cash":"0.00","card":"0.00","check":"0.00","voucher":"0.00",
            "store_credit":"0.00","paytm":"0.00","is_refund":false,"refund_from":"","refund_from_fiscal":"",
            "pay_later":"0.00","other":"0.00","change":"0.00","comment":"Доставка","store_u_id":"517",
            "status":"1","created_by":"7","modified_by":"7","created":"2024-05-14 10:22:31",
            "modified_date_time":"2024-05-14 10:22:31","rro_shift":"3120","operation_type":"Продажа",
            "cat":null,"ticket_id":null,"partner_id":null,"paytype":"Готівка","payments":"[]","user":"Олена",
            "offline":"0","ordertaxnum":"1234567890","numfiscal":"4000123456","cashdesknum":"1",
            "prro_result_if_error":null,"local_link":"x","local_link_qr_base64":"","guid":"g-1"}]})");
        // An absent key, a null and a check with no keys at all are all readable, and the empty
        // object still counts as a third check.
        QTest::newRow("missing and null fields")
            << QByteArray(R"({"data":[{"id":"1"},{"id":"2","name":null,"is_refund":null},{}]})");
        QTest::newRow("refund flags") << QByteArray(R"({"data":[{"is_refund":true},{"is_refund":false}]})");
        QTest::newRow("unknown keys of every kind") << QByteArray(R"({"data":[{"id":"1","extra":5,
            "deep":{"a":[1,{"b":[true,null,"x"]}],"c":{}},"list":[[],[[]]],"flag":false,"neg":-3.5e7}]})");
        // Keys change their order from check to check, so a guess at the next key from the
        // previous check must be verified.
        QTest::newRow("keys in another order each time")
            << QByteArray(R"({"data":[{"id":"1","sum":"2","guid":"g"},{"guid":"h","id":"3"},{"sum":"4"}]})");
        // The escaped keys spell "data", "name" and "payments". A reader that compared the raw
        // bytes of a key would take them for unknown ones.
        QTest::newRow("escapes in keys and texts") << QByteArray(
            "{\"d\\u0061ta\":[{\"na\\u006de\":\"\\u0406\\u0432\\u0430\\u043d \\\"\u041a\\\"\\n\","
            "\"pay\\u006dents\":\"[{\\\"label\\\":\\\"\\u0413\\u043e\\u0442\\u0456\\u0432\\u043a\\u0430\\\"}]"
            "\"}]}");
        QTest::newRow("texts outside the basic plane and marks") << QByteArray(
            "{\"data\":[{\"comment\":\"\xef\xbb\xbf\xd0\x91 \xf0\x9f\x8d\x8c \\ud83c\\udf4e\"}]}");
        // The last duplicate counts: the number 98 would be an error, but "98.00" replaces it. An
        // error found in a field is therefore not final until its check has ended.
        QTest::newRow("later duplicate repairs a field")
            << QByteArray(R"({"data":[{"sum":98,"sum":"98.00","is_refund":"x","is_refund":true}]})");
        // The same rule holds for the whole list: the error of the first "data" must be forgotten
        // together with its checks.
        QTest::newRow("later duplicate data replaces a bad one")
            << QByteArray(R"({"data":[{"id":1}],"data":[{"id":"2"}]})");
        QTest::newRow("later null data replaces checks")
            << QByteArray(R"({"data":[{"id":"2"}],"data":null})");
        // Only a "data" at the top level is the list. The number and the array of numbers deeper
        // down would be errors if they were taken for it.
        QTest::newRow("data inside another member is not the list")
            << QByteArray(R"({"meta":{"data":5},"items":[{"data":[1]}],"data":[{"id":"3"}]})");
        QTest::newRow("whitespace around") << QByteArray(" \n\t{ \"data\" : [ { \"id\" : \"1\" } ] } \r\n");
        QTest::newRow("comment") << QByteArray(R"({"data":[] /* none */})");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{\"data\":[{\"id\":\"1\"}]}");

        // Unreadable answers.
        QTest::newRow("data an object") << QByteArray(R"({"data":{"1":{"id":"1"}}})");
        QTest::newRow("data a text") << QByteArray(R"({"data":"none"})");
        QTest::newRow("data a number") << QByteArray(R"({"data":0})");
        QTest::newRow("element a number") << QByteArray(R"({"data":[{"id":"1"},5]})");
        QTest::newRow("element null") << QByteArray(R"({"data":[null]})");
        QTest::newRow("element an array") << QByteArray(R"({"data":[[{"id":"1"}]]})");
        QTest::newRow("sum a number") << QByteArray(R"({"data":[{"id":"1"},{"sum":98.5}]})");
        QTest::newRow("kept-out key a number") << QByteArray(R"({"data":[{"customer_u_id":15}]})");
        QTest::newRow("kept-out key an object") << QByteArray(R"({"data":[{"cat":{"id":"1"}}]})");
        QTest::newRow("payments an array") << QByteArray(R"({"data":[{"payments":[{"pay_code":"0"}]}]})");
        QTest::newRow("refund flag a text") << QByteArray(R"({"data":[{"is_refund":"true"}]})");
        QTest::newRow("refund flag a number") << QByteArray(R"({"data":[{"is_refund":0}]})");
        QTest::newRow("refund flag an array") << QByteArray(R"({"data":[{"is_refund":[]}]})");
        // The document starts with "local_link", but fromJson looks at the keys in an order of its
        // own and reports the first bad one it meets. The decoder has to name that same key.
        QTest::newRow("first offending key in reading order, not document order")
            << QByteArray(R"({"data":[{"local_link":1,"is_refund":"no","ordertaxnum":2,"id":[]}]})");
        QTest::newRow("flag before kept-out keys")
            << QByteArray(R"({"data":[{"customer_u_id":1,"is_refund":"no"}]})");
        QTest::newRow("later duplicate spoils a field") << QByteArray(R"({"data":[{"id":"1","id":1}]})");
        QTest::newRow("later duplicate data is bad") << QByteArray(R"({"data":[{"id":"2"}],"data":[1]})");
        // Good checks around the bad one do not save the answer: one wrong field makes the whole
        // document unreadable.
        QTest::newRow("bad check after good ones")
            << QByteArray(R"({"data":[{"id":"1"},{"id":"2"},{"id":"3","offline":0},{"id":"4"}]})");
        QTest::newRow("good checks after a bad one")
            << QByteArray(R"({"data":[{"id":"1"},{"sum":1},{"id":"3"},{"id":"4","status":2}]})");

        // Not JSON objects, or not JSON at all.
        QTest::newRow("an array") << QByteArray(R"([{"data":[]}])");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("cut short") << QByteArray(R"({"data":[{"id":"1"},{"id":)");
        QTest::newRow("something after the document") << QByteArray(R"({"data":[]} {"data":[]})");
        QTest::newRow("lone surrogate") << QByteArray(R"({"data":[{"name":"\ud800"}]})");
        // The 40 arrays stand inside a check, its list and the outer object, which makes 43 levels
        // in all.
        QTest::newRow("nested too deep")
            << (QByteArray(R"({"data":[{"x":)") + QByteArray(40, '[') + QByteArray(40, ']') + "}]}");

        // Bytes that are not well-formed UTF-8 read as their text reads, wherever they are.
        const struct {
            const char *name;
            QByteArray bytes;
        } utf8Cases[] = {
            {"lone continuation", "\x80"},
            {"overlong two bytes", "\xc0\x80"},
            {"overlong three bytes", "\xe0\x9f\xbf"},
            {"encoded surrogate", "\xed\xa0\x80"},
            {"above U+10FFFF", "\xf4\x90\x80\x80"},
            {"two-byte cut short", "\xd0"},
            {"four-byte cut short", "\xf0\x9f\x8d"},
            {"highest code point", "\xf4\x8f\xbf\xbf"},
            {"U+FFFF", "\xef\xbf\xbf"},
            {"smallest four-byte", "\xf0\x90\x80\x80"},
        };
        // The bytes go into kept texts, an unknown value, a key, a member outside the list, a
        // check after a bad one and the refund flag. Places whose content is otherwise ignored
        // count too, since malformed bytes there must not change the outcome.
        const char *places[] = {
            R"({"data":[{"name":"@"}]})",      R"({"data":[{"user":"x@"}]})",
            R"({"data":[{"extra":"@"}]})",     R"({"data":[{"x@":"1"}]})",
            R"({"message":"@","data":[]})",    R"({"data":[{"sum":1},{"name":"@"}]})",
            R"({"data":[{"is_refund":"@"}]})",
        };
        // Ten byte sequences in seven places give 70 rows, each named by its sequence and the
        // index of its place.
        for (const auto &[name, bytes] : utf8Cases)
            for (std::size_t i = 0; i < std::size(places); ++i)
                QTest::addRow("utf-8 %s, place %zu", name, i) << withBytes(places[i], bytes);
        // Long texts with escapes arrive in several parts.
        const QByteArray longText = QByteArray("\\u0416a") + QString(3000, QChar(0x0416)).toUtf8() + "\\n";
        // The text is 7 + 6000 + 2 = 6009 bytes, as each of the 3000 letters takes two. It fills
        // two neighbouring fields, so parts left over from the first would show in the second.
        QTest::newRow("long escaped text kept")
            << withBytes(R"({"data":[{"comment":"@","user":"@"}]})", longText);
        // A long key arriving in parts must be put together before it is looked up; here it
        // matches no known key and its value is skipped.
        QTest::newRow("long escaped key") << withBytes(R"({"data":[{"@":"1"}]})", longText);
    }

    // The outcomes are compared first, because they decide what else has a meaning: the message
    // for Unreadable, the checks for Read.
    void agreesWithTreeReader() {
        QFETCH(QByteArray, document);
        const TreeReading expected = readAsTree(document);
        const SalesDecoding decoding = decodeSales(bytesOf(document));

        QCOMPARE(int(decoding.outcome), int(expected.outcome));
        if (expected.outcome == Outcome::Unreadable)
            QCOMPARE(decoding.error, expected.error);
        // For any other outcome the tree reading has no checks, so expected.sales must not be
        // dereferenced.
        if (expected.outcome != Outcome::Read)
            return;
        // Equal sizes are made sure of before the loop, which uses one index for both lists.
        QCOMPARE(decoding.sales.data.size(), expected.sales->data.size());
        for (qsizetype i = 0; i < decoding.sales.data.size(); ++i)
            QVERIFY2(
                decoding.sales.data[i] == expected.sales->data[i],
                qPrintable(describe(decoding.sales.data[i]) + " != " + describe(expected.sales->data[i])));
    }

    // A generated day in the back office's own form reads the same both ways.
    void generatedDayAgrees() {
        // The fixed seed gives the same 2000 checks on every run, so a failure can be repeated.
        const QByteArray document = sample::salesAnswer(2000, 7);
        const TreeReading expected = readAsTree(document);
        QVERIFY(expected.sales);
        const SalesDecoding decoding = decodeSales(bytesOf(document));
        QVERIFY(decoding.read());
        QVERIFY(decoding.statusOk);
        QCOMPARE(decoding.sales.data.size(), 2000);
        QVERIFY(decoding.sales == *expected.sales);
    }

    // The status is apart from the outcome of the list: an answer with an error status and no
    // "data" still has its status read. Anything but the text "ok" at the top level counts as not
    // ok.
    void reportsStatus_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("statusOk");
        QTest::newRow("ok") << QByteArray(R"({"data":[],"status":"ok"})") << true;
        // The status may follow the checks, so it is not settled until the whole answer has been
        // read.
        QTest::newRow("ok after the checks") << QByteArray(R"({"data":[{"id":"1"}],"status":"ok"})") << true;
        QTest::newRow("error") << QByteArray(R"({"status":"error","message":"no"})") << false;
        QTest::newRow("missing") << QByteArray(R"({"data":[]})") << false;
        QTest::newRow("not a text") << QByteArray(R"({"status":true})") << false;
        // A repeated status follows the rule of the other duplicates: "fail" comes last and
        // overrides "ok".
        QTest::newRow("last one counts") << QByteArray(R"({"status":"ok","status":"fail"})") << false;
        QTest::newRow("nested status is not the answer's") << QByteArray(R"({"x":{"status":"ok"}})") << false;
    }

    void reportsStatus() {
        QFETCH(QByteArray, document);
        QFETCH(bool, statusOk);
        QCOMPARE(decodeSales(bytesOf(document)).statusOk, statusOk);
    }
};

// Decoding needs neither windows nor a network, so the main without a GUI is enough.
TOVIRA_TEST_GUILESS_MAIN(TestSalesDecoder)
#include "tst_salesDecoder.moc"
