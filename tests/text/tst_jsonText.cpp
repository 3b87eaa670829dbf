/*
 * Checks JSON reading and writing mainly by round trip: a text goes through json::parse, the value
 * through json::write, and the bytes are compared with a fixed expectation. Tables in the slots
 * ending in _data feed the slot of the same name, which Qt Test runs once per row. Rejected input
 * has its own table, where parse must give an empty optional and a reason. The class has no
 * fields, so the tests do not depend on one another's order.
 */
#include "support/testMain.h"
#include "text/jsonText.h"

#include <QTest>
#include <boost/json.hpp>
#include <limits>

using namespace tovira;
using json::KeyOrder;

// Test tables keep their cells as meta-typed values, so the enum is declared to that system. The
// macro specialises a global template and has to stay outside any namespace.
Q_DECLARE_METATYPE(KeyOrder)

namespace {
// Aborts the run on unreadable input instead of failing one row: QVERIFY leaves with a bare return
// by default, which does not compile in a function that returns a value. qFatal does not come
// back, so the dereference below is reached only with a value.
boost::json::value parsed(const QByteArray &text) {
    const auto value = json::parse(text.toStdString());
    if (!value)
        qFatal("test input is not JSON: %s", text.constData());
    return *value;
}
} // namespace

class TestJsonText : public QObject {
    Q_OBJECT
private slots:
    void writeIsCompactInTheChosenKeyOrder_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<KeyOrder>("order");
        QTest::addColumn<QByteArray>("expected");

        // Keys are out of order at both depths, so a sort that stopped at the outer object would
        // still show "d" before "c".
        const QByteArray nested = R"({"b": "1", "a": {"d": "2", "c": "3"}})";
        QTest::newRow("sorted at every depth")
            << nested << KeyOrder::Sorted << QByteArray(R"({"a":{"c":"3","d":"2"},"b":"1"})");
        QTest::newRow("stored order")
            << nested << KeyOrder::AsStored << QByteArray(R"({"b":"1","a":{"d":"2","c":"3"}})");

        const QByteArray sale =
            R"({"products": [{"name": "Хліб", "amount": "2.000"}, {"price": "15.50", "id": "7"}], "comment": ""})";
        QTest::newRow("array of objects, sorted")
            << sale << KeyOrder::Sorted
            << QByteArray(
                   R"({"comment":"","products":[{"amount":"2.000","name":"Хліб"},{"id":"7","price":"15.50"}]})");
        QTest::newRow("array of objects, stored")
            << sale << KeyOrder::AsStored
            << QByteArray(
                   R"({"products":[{"name":"Хліб","amount":"2.000"},{"price":"15.50","id":"7"}],"comment":""})");
        QTest::newRow("array inside array keeps element order")
            << QByteArray(R"([[{"z":1,"y":2}],[3,2,1]])") << KeyOrder::Sorted
            << QByteArray(R"([[{"y":2,"z":1}],[3,2,1]])");

        // Expected order follows the code values: "1" is 0x31, "B" 0x42, "_" 0x5F, "a" 0x61. The
        // empty key comes first, and "a" precedes "aa" because a prefix sorts before the longer
        // key. A locale-aware or case-blind comparison would fail here.
        QTest::newRow("character order of keys")
            << QByteArray(R"({"b":0,"B":0,"_":0,"aa":0,"a":0,"1":0,"":0})") << KeyOrder::Sorted
            << QByteArray(R"({"":0,"1":0,"B":0,"_":0,"a":0,"aa":0,"b":0})");
        // U+FF01 is one UTF-16 unit; U+1F600 is a surrogate pair starting 0xD83D, so it sorts first
        // (by UTF-8 bytes it would come last).
        QTest::newRow("keys compare by UTF-16 unit")
            << QByteArray(R"({"！":1,"😀":2,"я":3})") << KeyOrder::Sorted
            << QByteArray(R"({"я":3,"😀":2,"！":1})");

        // 18446744073709551615 is the largest unsigned 64-bit integer and does not fit a signed
        // one, so it needs its own path. 100.0 must keep its ".0" and stay a double, while 1E21
        // and 1e-7 come out with a signed exponent of at least two digits.
        QTest::newRow("numbers, booleans, null")
            << QByteArray(R"({"i": -42, "u": 18446744073709551615, "d": 100.0, "f": 0.30000000000000004,)"
                          R"( "e": 1E21, "s": 1e-7, "t": true, "n": null, "x": false})")
            << KeyOrder::AsStored
            << QByteArray(R"({"i":-42,"u":18446744073709551615,"d":100.0,"f":0.30000000000000004,)"
                          R"("e":1e+21,"s":1e-07,"t":true,"n":null,"x":false})");
        // Plain literals here: moc misreads raw strings that hold \".
        QTest::newRow("escapes only what JSON requires")
            << QByteArray("[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\\u007f é€😀\"]") << KeyOrder::Sorted
            << QByteArray("[\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é€😀\"]");
        // Keys need the same escaping as string values; a bare quote or newline in one would make
        // the written object unreadable.
        QTest::newRow("escaped keys")
            << QByteArray("{\"a\\\"b\\n\":1}") << KeyOrder::Sorted << QByteArray("{\"a\\\"b\\n\":1}");
        QTest::newRow("empty containers")
            << QByteArray(R"({"a": [], "b": {}})") << KeyOrder::Sorted << QByteArray(R"({"a":[],"b":{}})");
        // A document may be a single scalar, without an object or array around it.
        QTest::newRow("bare empty text") << QByteArray(R"("")") << KeyOrder::Sorted << QByteArray(R"("")");
        QTest::newRow("bare null") << QByteArray("null") << KeyOrder::Sorted << QByteArray("null");
    }
    void writeIsCompactInTheChosenKeyOrder() {
        QFETCH(QByteArray, input);
        QFETCH(KeyOrder, order);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(json::write(parsed(input), order)), expected);
    }

    // Boost's own serializer would write "1E2" and "1E-1"; ours must keep the figures' texts.
    void writeUsesShortestTextForDoublesBuiltInCode() {
        // These doubles never had a source text, so the writer has to find one. 1.0 must not
        // shrink to "1", which Boost would read back as an integer. AsStored gives insertion order
        // here; sorted output would begin with "big".
        boost::json::object record;
        record["qty"] = 1.0;
        record["sum"] = 0.1;
        record["big"] = 1e21;
        QCOMPARE(json::write(record, KeyOrder::AsStored),
                 std::string(R"({"qty":1.0,"sum":0.1,"big":1e+21})"));
    }

    // JSON has no notation for infinity or NaN. Writing null keeps the document readable, which
    // the final parse confirms.
    void writeGivesNullForDoublesJsonCannotHold() {
        const boost::json::array values{std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN()};
        const std::string text = json::write(values, KeyOrder::Sorted);
        QCOMPARE(text, std::string("[null,null,null]"));
        QVERIFY(json::parse(text));
    }

    void parseKeepsMemberOrder() {
        // Already compact and unsorted at both levels, so a correct parse and AsStored write must
        // reproduce it byte for byte.
        const std::string text = R"({"z":1,"a":{"y":[true,null],"b":"x"},"m":2.5})";
        // Whitespace around the document is accepted, unlike the stray "x" in the rejection table.
        const auto value = json::parse(" \n" + text + "\t ");
        QVERIFY(value && value->is_object());
        QCOMPARE(value->as_object().begin()->key(), "z");
        QCOMPARE(json::write(*value, KeyOrder::AsStored), text);
    }

    void parseRejectsBrokenDocumentsWithAReason_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("unclosed") << QByteArray(R"({"a":1)");
        QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})");
        QTest::newRow("text after the document") << QByteArray("[1] x");
        // The first {} is complete on its own, so a parser that stopped there would wrongly
        // succeed; the rest of the input has to be looked at too.
        QTest::newRow("two documents") << QByteArray("{}{}");
        QTest::newRow("single quotes") << QByteArray("{'a':1}");
        QTest::newRow("nan") << QByteArray("NaN");
        // The byte 0xFF cannot occur anywhere in UTF-8, so the string is refused although its
        // quotes match.
        QTest::newRow("invalid UTF-8") << QByteArray("\"\xff\"");
        // The C++ escape puts a real newline into the text; JSON allows it inside a string only in
        // escaped form.
        QTest::newRow("raw control character") << QByteArray("\"a\nb\"");
    }
    void parseRejectsBrokenDocumentsWithAReason() {
        QFETCH(QByteArray, text);
        std::string reason;
        QCOMPARE(json::parse(text.toStdString(), &reason), std::nullopt);
        QVERIFY(!reason.empty());
        QCOMPARE(json::parse(text.toStdString()), std::nullopt); // no reason asked for: no crash
    }
};

// The .moc include that follows supplies the meta-object code for a Q_OBJECT class defined in a
// .cpp file; without it the program does not link.
TOVIRA_TEST_GUILESS_MAIN(TestJsonText)
#include "tst_jsonText.moc"
