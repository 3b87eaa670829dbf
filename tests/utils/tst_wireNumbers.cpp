// Figures for the back office are written and read the same on a device set to Ukrainian, whose decimal
// separator is a comma. CTest runs this with LANG and LC_ALL set to uk_UA.UTF-8.
#include "support/testMain.h"
#include "text/jsonText.h"
#include "text/numberText.h"

#include <QLocale>
#include <QTest>
#include <boost/json.hpp>
#include <clocale>
#include <cstdio>

using namespace tovira;

class TestWireNumbers : public QObject {
    Q_OBJECT
private slots:
    // Both Qt and the C library, which the application object switched to the environment's locale,
    // must really use a comma here, or the checks below prove nothing.
    void initTestCase() {
        QCOMPARE(QLocale::system().language(), QLocale::Ukrainian);
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.1f", 0.5);
        QVERIFY2(QByteArray(printed) == "0,5",
                 "the C library does not use uk_UA.UTF-8: generate it (scripts/install-deps)");
    }

    void figuresAreWrittenWithAPoint_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("twoDecimals");
        QTest::addColumn<QString>("shortest");
        QTest::newRow("amount") << 1234.5 << "1234.50"
                                << "1234.5";
        QTest::newRow("weight") << 0.35 << "0.35"
                                << "0.35";
        QTest::newRow("whole") << 100.0 << "100.00"
                               << "100.0";
        QTest::newRow("negative") << -2.675 << "-2.67"
                                  << "-2.675";
        QTest::newRow("large") << 1234567.125 << "1234567.13"
                               << "1234567.125";
    }
    void figuresAreWrittenWithAPoint() {
        QFETCH(double, value);
        QFETCH(QString, twoDecimals);
        QFETCH(QString, shortest);
        QCOMPARE(num::fixed(value, 2), twoDecimals);
        QCOMPARE(num::shortest(value), shortest);
        QCOMPARE(QString::fromStdString(num::shortestChars(value)), shortest);
        const boost::json::object sent{{"sum", value}};
        QCOMPARE(QString::fromStdString(json::write(sent, json::KeyOrder::Sorted)),
                 QStringLiteral("{\"sum\":%1}").arg(shortest));
    }

    // A comma is never a decimal separator, on the way in either.
    void figuresAreReadWithAPoint() {
        QCOMPARE(num::parse(u"12.5"), std::optional(12.5));
        QCOMPARE(num::parse(u"12,5"), std::nullopt);
        const auto answer = json::parse(R"({"price":42.9})");
        QVERIFY(answer);
        QCOMPARE(answer->as_object().at("price").as_double(), 42.9);
        QVERIFY(!json::parse(R"({"price":42,9})"));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestWireNumbers)
#include "tst_wireNumbers.moc"
