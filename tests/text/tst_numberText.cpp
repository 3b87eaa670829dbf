/*
 * Pins down the conversions between doubles and decimal text: parse reads text, fixed writes a set
 * number of decimals, shortest writes the text that reads back as the same double, and centRound
 * returns a double rounded to two decimals. The expectations lean on the exact binary value of a
 * double, which often differs slightly from the decimal written in the source. Several tests look
 * at the sign of zero separately, because -0.0 == 0.0 is true. Tables in the _data slots feed the
 * slot of the same name row by row.
 */
#include "support/testMain.h"
#include "text/numberText.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace tovira;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void parseAcceptsStandardDecimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("whole") << "12" << 12.0;
        QTest::newRow("leading zeros") << "0012" << 12.0;
        QTest::newRow("negative fraction") << "-3.25" << -3.25;
        QTest::newRow("plus sign") << "+2" << 2.0;
        // Digits may be missing on one side of the point, here or in the next row, but a lone "."
        // is in the rejected list.
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("capital exponent, minus") << "1E-3" << 0.001;
        QTest::newRow("fraction and signed exponent") << "2.5e+2" << 250.0;
        QTest::newRow("seventeen digits") << "8.699499827526733" << 8.699499827526733;
        // The smallest positive double, 2^-1074. It is tiny but representable and so accepted,
        // while 1e-400 in the rejected list would collapse to zero.
        QTest::newRow("smallest subnormal") << "5e-324" << 5e-324;
    }
    void parseAcceptsStandardDecimals() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const auto parsed = num::parse(text);
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, expected);
    }

    void parseKeepsTheSignOfZero() {
        const auto parsed = num::parse(u"-0");
        // The comparison with 0 passes for both zeros, so signbit is what proves that the minus
        // survived.
        QVERIFY(parsed && *parsed == 0 && std::signbit(*parsed));
    }

    void parseRejectsEverythingElse_data() {
        QTest::addColumn<QString>("text");
        // Covers surrounding spaces, comma and grouping, words for non-finite values, hex, and
        // unfinished or doubled parts. The last three are well formed but out of range: 1e400
        // exceeds the largest double, about 1.8e308, and 1e-400 lies below the smallest. They must
        // give no value rather than infinity or zero.
        for (const char *text : {"",     " 1",       "1 ",    "1,5",  "1 000", "nan",   "NaN",    "inf",
                                 "-inf", "Infinity", "0x1A",  "1e",   "e5",    "1e+",   ".",      "-",
                                 "+-1",  "--1",      "1.2.3", "1..2", "12a",   "1e400", "-1e400", "1e-400"})
            QTest::newRow(text[0] ? text : "empty") << QString::fromLatin1(text);
        // Digits outside ASCII are digits to QChar::isDigit, but not to a standard decimal parse.
        QTest::newRow("arabic-indic one") << QString(QChar(0x0661));
        QTest::newRow("fullwidth one") << QString(QChar(0xFF11));
        // The literal is split because "\02" would be read as one octal escape. The explicit
        // length 3 carries the text past the NUL, where a length-less call would stop and leave a
        // valid "1".
        QTest::newRow("embedded nul") << QString::fromLatin1("1\0"
                                                             "2",
                                                             3);
    }
    void parseRejectsEverythingElse() {
        QFETCH(QString, text);
        QCOMPARE(num::parse(text), std::nullopt);
    }

    // Rounding looks at the exact binary value, not at the decimal text in the source. A true half
    // moves away from zero; anything else goes to the nearer neighbour.
    void fixedRoundsTheExactValueHalfAwayFromZero_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // Exact halves: binary fractions ending in 5 at the first dropped digit.
        QTest::newRow("0.125") << 0.125 << 2 << "0.13";
        // Away from zero means the magnitude grows on both sides; rounding halves upward would
        // give -0.12 here.
        QTest::newRow("-0.125") << -0.125 << 2 << "-0.13";
        QTest::newRow("0.625, half-even would give 0.62") << 0.625 << 2 << "0.63";
        QTest::newRow("2.5 to whole, half-even would give 2") << 2.5 << 0 << "3";
        QTest::newRow("-0.5 to whole") << -0.5 << 0 << "-1";
        QTest::newRow("0.0625 as a weight") << 0.0625 << 3 << "0.063";
        // This is 2^51 + 0.5. Doubles of this size are 0.5 apart, so the half is still held
        // exactly and must round up.
        QTest::newRow("exact half of a huge value") << 2251799813685248.5 << 0 << "2251799813685249";
        // Texts that look like halves but whose double lies below or above.
        QTest::newRow("2.675 is below the half") << 2.675 << 2 << "2.67";
        // The stored double is about 1.00499999999999989, so its third decimal is really a 4 and
        // the result is 1.00.
        QTest::newRow("1.005 is below the half") << 1.005 << 2 << "1.00";
        QTest::newRow("9.995 is below the half") << 9.995 << 2 << "9.99";
        QTest::newRow("1.0005 as a weight") << 1.0005 << 3 << "1.000";
        // Stored slightly above 0.0005, so it rounds up, unlike 1.0005 in the row before, whose
        // double falls short of the half.
        QTest::newRow("0.0005 is above the half") << 0.0005 << 3 << "0.001";
        QTest::newRow("4.355 is above the half") << 4.355 << 2 << "4.36";
        // Carries, padding and sizes.
        QTest::newRow("carry through the point") << 9.9999 << 2 << "10.00";
        // The carry runs through all the nines and lengthens the whole part from three digits to
        // four.
        QTest::newRow("carry into a new digit") << 999.996 << 2 << "1000.00";
        QTest::newRow("negative carry") << -99.999 << 2 << "-100.00";
        QTest::newRow("padding") << 1.0 << 3 << "1.000";
        QTest::newRow("plain") << 123456.789 << 2 << "123456.79";
        QTest::newRow("zero decimals, no point") << 42.4 << 0 << "42";
        // 1e21 is exactly representable, so all 22 whole digits are known. It is beyond the 64-bit
        // integer range, so scaling into such an integer would overflow.
        QTest::newRow("huge whole") << 1e21 << 2 << "1000000000000000000000.00";
        QTest::newRow("tiny") << 5e-324 << 2 << "0.00";
        QTest::newRow("negative decimals count as none") << 2.5 << -1 << "3";
        // A till never prints "-0.00".
        QTest::newRow("-0.001") << -0.001 << 2 << "0.00";
        // The magnitude is below half a cent, so the digits become zero and the minus is dropped
        // with them.
        QTest::newRow("-0.004999") << -0.004999 << 2 << "0.00";
        QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
        // The double nearest to 0.005 lies just above it, so a nonzero cent remains and the sign
        // stays.
        QTest::newRow("-0.005 rounds away") << -0.005 << 2 << "-0.01";
        // Non-finite values come out as words without decimals. parse refuses these words, so such
        // text cannot be read back.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2 << "inf";
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << 2 << "-inf";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 2 << "nan";
    }
    void fixedRoundsTheExactValueHalfAwayFromZero() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(num::fixed(value, decimals), expected);
    }

    void shortestReadsBackAsTheSameDouble_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // The ".0" is kept so that a whole double still looks like a double.
        QTest::newRow("whole") << 100.0 << "100.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("17 digits stay") << 8.699499827526733 << "8.699499827526733";
        // The sum is not the double nearest to 0.3, so "0.3" would read back as a different number
        // and all 17 digits are needed.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30000000000000004";
        // The four rows from here mark where the notation switches: 1e20 and 1e-6 are still
        // written in digits, 1e21 and 1e-7 with an exponent. The exponent has a sign and at least
        // two digits, hence "1e-07".
        QTest::newRow("1e20 in digits") << 1e20 << "100000000000000000000.0";
        QTest::newRow("1e21 with exponent") << 1e21 << "1e+21";
        QTest::newRow("1e-6 in digits") << 1e-6 << "0.000001";
        QTest::newRow("1e-7 with exponent") << 1e-7 << "1e-07";
        QTest::newRow("-1.5e-7") << -1.5e-7 << "-1.5e-07";
        QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
        QTest::newRow("smallest subnormal") << 5e-324 << "5e-324";
    }
    void shortestReadsBackAsTheSameDouble() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        const QString text = num::shortest(value);
        QCOMPARE(text, expected);
        // shortestChars has to give the same characters as shortest, so a change to one must be
        // matched in the other.
        QCOMPARE(QString::fromLatin1(num::shortestChars(value)), expected);
        const auto back = num::parse(text);
        QVERIFY2(back.has_value(), qPrintable(text));
        // Plain == is exact but treats both zeros as equal, so the sign is compared as well.
        QVERIFY(*back == value && std::signbit(*back) == std::signbit(value));
    }

    // Results match the two-decimal texts from the fixed table, read back as doubles: 2.675 gives
    // 2.67 because its double is below the half, while 0.125 is an exact half and gives 0.13.
    void centRoundGivesTheDoubleOfTheTwoDecimalText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.675") << 2.675 << 2.67;
        QTest::newRow("0.125") << 0.125 << 0.13;
        QTest::newRow("1.005") << 1.005 << 1.0;
        QTest::newRow("a third of ten") << 10.0 / 3 << 3.33;
        // Rounding also removes the noise of binary addition: 0.30000000000000004 becomes the very
        // double that 0.3 denotes.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 0.3;
        QTest::newRow("-0.125") << -0.125 << -0.13;
        QTest::newRow("19.999") << 19.999 << 20.0;
    }
    void centRoundGivesTheDoubleOfTheTwoDecimalText() {
        QFETCH(double, value);
        QFETCH(double, expected);
        // Compared as shortest texts: exact, unlike QCOMPARE's fuzzy double comparison.
        QCOMPARE(num::shortest(num::centRound(value)), num::shortest(expected));
    }

    // A result of -0.0 would equal 0 yet print as "-0.0" through shortest, so the sign bit is
    // checked too.
    void centRoundOfATinyNegativeIsPositiveZero() {
        const double rounded = num::centRound(-0.001);
        QVERIFY(rounded == 0 && !std::signbit(rounded));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestNumberText)
#include "tst_numberText.moc"
