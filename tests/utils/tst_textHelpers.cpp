/*
 * Pins down the exact output of the text helpers for keyboard layout, operation names, colours and
 * dates. Most checks are tables of input and expected text; the layout translation is also run
 * over the 16-bit code units outside its table. The date checks run under a Ukrainian system and
 * default locale to show that the formats depend on neither.
 */
#include "support/testMain.h"
#include "utils/dateFormats.h"
#include "utils/hexColor.h"
#include "utils/keyboardLayout.h"
#include "utils/operationType.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

using namespace tovira;

namespace {
// The whole keyboard-layout table, written out independently of the code: the keys in one text and
// their Latin partners, position by position.
const QString cyrillicKeys = QStringLiteral("йцукенгшщзхъфывапролджячсмитьбюі"
                                            "ЙЦУКЕНГШЩЗФЫВАПРОЛДЖЭЯЧСМИТЬБЮІ");
// Each character must stand at the same index as its key above. The halves differ: х and ъ are
// there in lower case only, Э in upper case only, which gives 32 and 31 keys. Both ы and і become
// s, so the translation cannot be turned back.
const QString latinKeys = QStringLiteral("qwertyuiop[]asdfghjkl;zxcvbnm,.s"
                                         "QWERTYUIOPASDFGHJKL:\"ZXCVBNM<>S");
} // namespace

class TestTextHelpers : public QObject {
    Q_OBJECT
private slots:
    void translateCyrillicToLatin_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper-case Й Ц У") << "ЙЦУ"
                                          << "QWE";
        QTest::newRow("whole table") << cyrillicKeys << latinKeys;
        QTest::newRow("digits and dash kept") << "0123-456789"
                                              << "0123-456789";
        // Here э and Х stay although Э and х are translated; the table is not completed by
        // changing case.
        QTest::newRow("keys outside the table kept") << "эХЪёЁїЇєЄґҐ"
                                                     << "эХЪёЁїЇєЄґҐ";
        QTest::newRow("Latin kept") << "AbC-17.x"
                                    << "AbC-17.x";
        // Letters go by their place on the keyboard, not by their look: Е shares a key with T, so
        // it does not become a Latin E.
        QTest::newRow("scanned label") << "ФФ123456ЕЕ"
                                       << "AA123456TT";
        // The emoji takes two QChars. Both halves must survive, and the letter after them must
        // still be translated.
        QTest::newRow("surrogate pair kept") << "😀ф"
                                             << "😀a";
        QTest::newRow("empty") << ""
                               << "";
    }
    void translateCyrillicToLatin() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(tovira::translateCyrillicToLatin(text), expected);
    }

    // Exactly the 63 keys change, and no other UTF-16 code unit does.
    void translateChangesNothingOutsideTheTable() {
        QCOMPARE(cyrillicKeys.size(), 63);
        // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and
        // the loop would never end.
        for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
            const QChar c(static_cast<char16_t>(unit));
            if (!cyrillicKeys.contains(c))
                QCOMPARE(tovira::translateCyrillicToLatin(QString(c)), QString(c));
        }
    }

    // Names are matched exactly, and a text that is not known comes back unchanged. A difference
    // in case or a trailing blank is enough to make it unknown.
    void operationTypeName_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sale") << "Продажа"
                              << "Продаж";
        QTest::newRow("refund") << "Возврат"
                                << "Повернення";
        QTest::newRow("withdrawal") << "Видача"
                                    << "Видача";
        QTest::newRow("deposit") << "Внесение"
                                 << "Внесення";
        QTest::newRow("shift opened") << "open"
                                      << "Відкриття зміни";
        QTest::newRow("shift closed") << "close"
                                      << "Закриття зміни";
        QTest::newRow("Z report") << "Zrep"
                                  << "Z-звіт";
        QTest::newRow("lower-case sale is unknown") << "продажа"
                                                    << "продажа";
        QTest::newRow("capitalised open is unknown") << "Open"
                                                     << "Open";
        QTest::newRow("trailing space is unknown") << "Zrep "
                                                   << "Zrep ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void operationTypeName() {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QCOMPARE(tovira::operationTypeName(type), expected);
    }

    void hexColorReadsArgb_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("argb");
        // Six digits are given an alpha of FF, so dedfe0 becomes 0xFFDEDFE0.
        QTest::newRow("heading rule") << "#dedfe0" << QRgb(0xFFDEDFE0);
        QTest::newRow("without #") << "dedfe0" << QRgb(0xFFDEDFE0);
        QTest::newRow("upper case") << "#DEDFE0" << QRgb(0xFFDEDFE0);
        QTest::newRow("every # removed") << "##de#df#e0#" << QRgb(0xFFDEDFE0);
        QTest::newRow("with alpha") << "#80ff0000" << QRgb(0x80FF0000);
        // Eight digits bring their own alpha. A result of zero is still a colour and differs from
        // no value at all.
        QTest::newRow("transparent") << "00000000" << QRgb(0x00000000);
        // Only six digits get the opaque prefix; shorter text is read as the ARGB number it spells.
        QTest::newRow("three digits") << "#fff" << QRgb(0x00000FFF);
    }
    void hexColorReadsArgb() {
        QFETCH(QString, text);
        QFETCH(QRgb, argb);
        const auto color = HexColor(text);
        // QVERIFY leaves the function on failure, so the line below does not read an empty
        // optional.
        QVERIFY(color.has_value());
        QCOMPARE(color->rgba(), argb);
    }

    // What is left after removing # must be one to eight plain hex digits. Signs, blanks and a 0x
    // prefix are refused, though number parsers often accept them, and so are nine digits.
    void hexColorGivesNothingForOtherText_data() {
        QTest::addColumn<QString>("text");
        for (const char *text : {"", "#", "grey", "12345g", "-fffff", "+fffff", " dedfe0", "dedfe0 ",
                                 "0xdedfe0", "123456789", "#dedfe0ff0"})
            QTest::newRow(text[0] ? text : "empty") << QString::fromLatin1(text);
        // This row stays out of the loop because fromLatin1 could not carry these characters.
        QTest::newRow("fullwidth digits") << QStringLiteral("１２３４５６");
    }
    void hexColorGivesNothingForOtherText() {
        QFETCH(QString, text);
        QVERIFY(!HexColor(text).has_value());
    }

    // The moments are in UTC, so the expected hours do not depend on the machine's time zone.
    void dateFormatsAreUnitedStatesEnglish_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("heading");
        const QTimeZone utc = QTimeZone::utc();
        QTest::newRow("morning") << QDateTime({2026, 12, 15}, {9, 5}, utc) << "9:05 AM"
                                 << "Tue, Dec 15, '26";
        QTest::newRow("evening") << QDateTime({2026, 12, 15}, {21, 30}, utc) << "9:30 PM"
                                 << "Tue, Dec 15, '26";
        // On the 12-hour clock hour 0 is written as 12 AM, and in the next row hour 12 as 12 PM.
        QTest::newRow("past midnight") << QDateTime({2030, 1, 1}, {0, 7}, utc) << "12:07 AM"
                                       << "Tue, Jan 1, '30";
        // The year keeps its zero, '09, while the day is written without one.
        QTest::newRow("noon") << QDateTime({2009, 5, 3}, {12, 0}, utc) << "12:00 PM"
                              << "Sun, May 3, '09";
    }
    void dateFormatsAreUnitedStatesEnglish() {
        QFETCH(QDateTime, moment);
        QFETCH(QString, time);
        QFETCH(QString, heading);
        // The device speaks Ukrainian (CTest sets LANG and LC_ALL), and so may the program's default
        // locale; the formats follow neither.
        QCOMPARE(QLocale::system().language(), QLocale::Ukrainian);
        // The default locale belongs to the whole process and stays set after this slot ends.
        QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
        QCOMPARE(timeFormat(moment), time);
        QCOMPARE(headingDateFormat(moment), heading);
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_textHelpers.moc"
