// The ESC/POS bytes of receipt operations, read back by the tests' own decoder.
#include "platform/printer/qrRaster.h"
#include "printer/printerTestKit.h"
#include "receipt/receipt.h"
#include "support/testMain.h"

#include <QRegularExpression>
#include <QTest>
#include <qrencode.h>

using namespace tovira;
using namespace printertest;

// Checks what EscPosPrinter sends by running its operations against a printer whose finished jobs
// are captured and decoded back into events, lines, images and QR payloads. A test typically
// builds a CapturedPrinter for a profile, waits for the operations, makes sure the decoder met no
// error and then compares the decoded content. Operations between beginTransaction and
// endTransaction are held back and leave as one job, while one issued outside them goes out at
// once as its own job. A function ending in _data fills the table for the test of the same name,
// and the declarations here let Qt carry the project's types through those tables.
Q_DECLARE_METATYPE(QList<tovira::PrintColumn>)
Q_DECLARE_METATYPE(tovira::PrinterProfile)
Q_DECLARE_METATYPE(tovira::DrawerPin)

namespace {

// Each letter that sets Ukrainian apart (ґ, ї, є, і) also stands alone, so a failure points at the
// letter itself. The longest entry has 22 characters, below the narrowest paper of 32, which lets
// ukrainianLettersSurvive tell a plain text line from a padded row. A single word must also stay
// within 11 characters, the right column on 32, or the row would split it and the word count would
// fail.
const QStringList kUkrainianTexts{
    QStringLiteral("Касовий чек ПОВЕРНЕННЯ"),
    QStringLiteral("Акцизна марка"),
    QStringLiteral("Еквайр"),
    QStringLiteral("ґ"),
    QStringLiteral("ї"),
    QStringLiteral("є"),
    QStringLiteral("і"),
    QStringLiteral("Ї"),
    QStringLiteral("Є"),
    QStringLiteral("І"),
    QStringLiteral("Ґ"),
};

// The width is a share of the line on a scale of 30, not a number of characters: 20 becomes 21
// characters on 32-column paper.
PrintColumn column(const QString &text, int width, PrintAlignment alignment = PrintAlignment::Left) {
    return PrintColumn{text, width, alignment};
}

// A cash sale with a centred header, a product line, a bold sum and a QR code.
Check saleCheck() {
    // Fields not set here keep their defaults, and the lines expected in
    // aWholeReceiptResetsOnceAndKeepsItsLook depend on that as well as on the values below.
    Check check;
    check.orgnm = QStringLiteral("ТОВ \"Ґанок і Їжак\"");
    check.pointnm = QStringLiteral("Крамниця на Євбазі");
    check.operation_type = QStringLiteral("Продажа");
    SaleProduct line;
    line.product_name = QStringLiteral("Сир твердий");
    line.quantity = QStringLiteral("2");
    line.price = QStringLiteral("10.00");
    check.sales = {line};
    Payment cash;
    cash.value = QStringLiteral("20.00");
    check.payments = {cash};
    check.sum = QStringLiteral("20.00");
    check.fiscal_link = QStringLiteral("https://cabinet.example/c/1");
    return check;
}

QString spaces(int count) {
    return QString(count, QLatin1Char(' '));
}

// The picture libqrencode itself gives for `payload`, `dots` a module with a four-module margin.
bool sameAsQrCode(const RasterImage &image, const QByteArray &payload, int dots) {
    // Version 0 lets libqrencode pick the smallest symbol that holds the payload. The level has to
    // match the one the printer's raster uses, because another level gives a different pattern and
    // often a different size.
    QRcode *code = QRcode_encodeData(int(payload.size()),
                                     reinterpret_cast<const uchar *>(payload.constData()), 0, QR_ECLEVEL_M);
    if (!code)
        return false;
    // The margin adds four modules on each side. For 101 modules at 3 dots this is (101 + 8) * 3 =
    // 327 dots, which round up to 41 bytes a row.
    const int size = (code->width + 8) * dots;
    bool same = image.height == size && image.widthBytes == (size + 7) / 8;
    // Both loops stop at the first difference through their conditions instead of returning, so
    // that the symbol is still freed below. A wrong picture size skips them altogether, which
    // keeps dotAt within the picture.
    for (int y = 0; same && y < size; ++y) {
        for (int x = 0; same && x < size; ++x) {
            // The division comes before the margin is taken off, since integer division of a
            // negative number rounds towards zero. At 3 dots a module, x = 11 gives 3 - 4 = -1,
            // still margin, and x = 12 gives module 0.
            const int mx = x / dots - 4;
            const int my = y / dots - 4;
            const bool inside = mx >= 0 && my >= 0 && mx < code->width && my < code->width;
            // The range test must come first, as a margin position would index outside the module
            // array. Only the lowest bit of a module holds its colour; the others describe its
            // role in the symbol.
            const bool dark = inside && (code->data[my * code->width + mx] & 1);
            same = image.dotAt(x, y) == dark;
        }
    }
    QRcode_free(code);
    return same;
}

} // namespace

class TestEscPosPrinter : public QObject {
    Q_OBJECT
private slots:
    // The same texts go through two code pages, several page numbers and both paper widths. The
    // number is what the profile tells the printer to select, so one encoding can need different
    // numbers: Windows-1251 is 46 on the epson profiles and 73 on generic-58.
    void ukrainianLettersSurvive_data() {
        QTest::addColumn<PrinterProfile>("profile");
        QTest::addColumn<int>("pageNumber");
        QTest::newRow("epson 58 mm, Windows-1251") << profileNamed("epson-58") << 46;
        QTest::newRow("POS-58 firmware, Windows-1251") << profileNamed("generic-58") << 73;
        QTest::newRow("epson 80 mm, Windows-1251") << profileNamed("epson-80") << 46;
        QTest::newRow("epson 80 mm, CP1125") << profileNamed("epson-80-cp1125") << 44;
        QTest::newRow("32 columns, CP1125") << customProfile(32, CodePage::Cp1125, 44) << 44;
    }
    void ukrainianLettersSurvive() {
        QFETCH(PrinterProfile, profile);
        QFETCH(int, pageNumber);
        CapturedPrinter captured(profile);
        QVERIFY(ok(captured.printer.beginTransaction()));
        // Each text is printed once as plain text and once in both columns of a row, because the
        // two take different paths to the paper.
        for (const QString &text : kUkrainianTexts) {
            QVERIFY(ok(captured.printer.printText(text)));
            QVERIFY(
                ok(captured.printer.printRow({column(text, 20), column(text, 10, PrintAlignment::Right)})));
        }
        QVERIFY(ok(captured.printer.endTransaction()));
        const DecodedJob job = captured.lastJob();
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        // One reset and one code page for the whole job, at its start.
        QCOMPARE(job.events.mid(0, 2), (QStringList{"reset", QStringLiteral("page %1").arg(pageNumber)}));
        QCOMPARE(job.events.count("reset"), 1);
        QCOMPARE(job.events.filter(QRegularExpression("^page ")).size(), 1);
        QStringList printed;
        QString rowText;
        for (const QString &line : job.lines) {
            // A row is padded to the full paper width and a plain text is not, so each line must
            // be one or the other. This also catches a row that came out too short or too long.
            QCOMPARE(line.size() == profile.columns || kUkrainianTexts.contains(line), true);
            if (kUkrainianTexts.contains(line))
                printed << line;
            else
                rowText += line + QLatin1Char(' ');
        }
        QCOMPARE(printed, kUkrainianTexts);
        // Every word of every text is in the rows too, whole.
        const QStringList rowWords = rowText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &text : kUkrainianTexts) {
            for (const QString &word : text.split(QLatin1Char(' ')))
                QVERIFY2(rowWords.count(word) >= 2, qPrintable(word));
        }
        // U+FFFD would mean bytes that did not decode, and a question mark is what the printer
        // puts in place of a character its page lacks. No sample text contains either one.
        QVERIFY(!job.lines.join(QString()).contains(QChar(0xFFFD)));
        QVERIFY(!job.lines.join(QString()).contains(QLatin1Char('?')));
    }

    // The expected widths come from rounding each column's right edge, not each width. Three
    // shares of 10 on 32 columns have edges at 10.67, 21.33 and 32, rounded to 11, 21 and 32, so
    // the columns take 11, 10 and 11 characters and fill the line exactly. The two runs of spaces
    // in an expected line are the padding of neighbouring columns, kept apart to show where the
    // edge falls.
    void rowsAreScaledPaddedAndWrapped_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<QList<PrintColumn>>("columns");
        QTest::addColumn<QStringList>("lines");
        const auto right = PrintAlignment::Right;
        const auto centre = PrintAlignment::Centre;
        // 17 * 32 / 30 = 18.13, so the left column has 18 characters (14 of text and 4 spaces) and
        // the right one the remaining 14.
        QTest::newRow("17 + 13 on 32")
            << 32 << QList{column("0.375 X 120.00", 17), column("45.00", 13, right)}
            << QStringList{"0.375 X 120.00" + spaces(4) + spaces(9) + "45.00"};
        QTest::newRow("17 + 13 on 48")
            << 48 << QList{column("0.375 X 120.00", 17), column("45.00", 13, right)}
            << QStringList{"0.375 X 120.00" + spaces(13) + spaces(16) + "45.00"};
        QTest::newRow("20 + 10 on 32") << 32 << QList{column("Сплачено:", 20), column("500.00", 10, right)}
                                       << QStringList{"Сплачено:" + spaces(12) + spaces(5) + "500.00"};
        QTest::newRow("24 + 6 on 48") << 48 << QList{column("Знижка:", 24), column("12.50", 6, right)}
                                      << QStringList{"Знижка:" + spaces(31) + spaces(5) + "12.50"};
        // The amount stays on the first line and the lines below it have an empty right column,
        // padded to the full 14 characters.
        QTest::newRow("a long name wraps at spaces")
            << 32 << QList{column("Молоко пастеризоване 2,5% жирності", 17), column("1234.50", 13, right)}
            << QStringList{"Молоко" + spaces(12) + spaces(7) + "1234.50", "пастеризоване 2,5%" + spaces(14),
                           "жирності" + spaces(10) + spaces(14)};
        QTest::newRow("a word longer than its column is split")
            << 32 << QList{column("Ультрапастеризоване-молоко-знежирене", 17), column("1.00", 13, right)}
            << QStringList{"Ультрапастеризова"
                           "н" +
                               spaces(10) + "1.00",
                           "е-молоко-знежирене" + spaces(14)};
        // The edge is at 24 * 32 / 30 = 25.6, rounded to 26, which leaves 6 characters for a
        // 10-character amount. The remainder "7.89" is aligned to the right as well.
        QTest::newRow("an amount wider than its column goes on below")
            << 32 << QList{column("Решта:", 24), column("1234567.89", 6, right)}
            << QStringList{"Решта:" + spaces(20) + "123456", spaces(26) + "  7.89"};
        // "и" followed by a combining breve becomes the single letter "й" before the width is
        // measured. Counted as two, it would leave the padding one character short.
        QTest::newRow("a decomposed letter counts once")
            << 32 << QList{column(QString::fromUtf8("Си\xcc\x86р твердий"), 17), column("9.99", 13, right)}
            << QStringList{"Сйр твердий" + spaces(7) + spaces(10) + "9.99"};
        // The emoji is a surrogate pair, two QChars, yet it takes one place on paper as one
        // question mark: 4 characters of text plus 14 spaces make 18.
        QTest::newRow("a character outside the page keeps the width")
            << 32 << QList{column(QString::fromUtf8("\xf0\x9f\x98\x80 ok"), 17), column("1", 13, right)}
            << QStringList{"? ok" + spaces(14) + spaces(13) + "1"};
        QTest::newRow("centred columns")
            << 32 << QList{column("А", 10, centre), column("Б", 10, centre), column("В", 10, centre)}
            << QStringList{spaces(5) + "А" + spaces(5) + spaces(4) + "Б" + spaces(5) + spaces(5) + "В" +
                           spaces(5)};
        QTest::newRow("shares below 30 leave the rest of the line")
            << 32 << QList{column("ab", 15)} << QStringList{"ab" + spaces(14)};
        // The shares add up to 40, so the scale becomes 40 instead of 30 and each column gets 20 *
        // 32 / 40 = 16 characters.
        QTest::newRow("shares above 30 are squeezed onto the paper")
            << 32 << QList{column("a", 20), column("b", 20, right)}
            << QStringList{"a" + spaces(15) + spaces(15) + "b"};
    }
    void rowsAreScaledPaddedAndWrapped() {
        QFETCH(int, paper);
        QFETCH(QList<PrintColumn>, columns);
        QFETCH(QStringList, lines);
        CapturedPrinter captured(customProfile(paper, CodePage::Windows1251, 46));
        QVERIFY(ok(captured.printer.printRow(columns)));
        const DecodedJob job = captured.lastJob();
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QCOMPARE(job.lines, lines);
    }

    void badRowsFailAndAddNothing_data() {
        QTest::addColumn<QList<PrintColumn>>("columns");
        QTest::newRow("no columns") << QList<PrintColumn>{};
        QTest::newRow("a zero width") << QList{column("a", 0), column("b", 30)};
        QTest::newRow("a negative width") << QList{column("a", -5)};
        // The shares add up to 130. The first edge is 29 * 32 / 130 = 7.14 and the second 30 * 32
        // / 130 = 7.38; both round to 7, so the middle column would have no room at all.
        QTest::newRow("a share too small for 32 columns")
            << QList{column("a", 29), column("b", 1), column("c", 100)};
    }
    void badRowsFailAndAddNothing() {
        QFETCH(QList<PrintColumn>, columns);
        CapturedPrinter captured(profileNamed("epson-58"));
        QVERIFY(ok(captured.printer.beginTransaction()));
        const PrintResult result = QCoro::waitFor(captured.printer.printRow(columns));
        QVERIFY(!result.ok());
        QVERIFY(!result.reason().isEmpty());
        // A refused row leaves the job open and usable, and the job then carries just its opening
        // commands.
        QVERIFY(ok(captured.printer.endTransaction()));
        QCOMPARE(captured.lastJob().events, (QStringList{"reset", "page 46"}));
    }

    void qrCodeGoesNative_data() {
        QTest::addColumn<QString>("payload");
        QTest::newRow("fiscal link") << "https://cabinet.example/check/4000123456?date=20240501";
        QTest::newRow("cyrillic, as UTF-8") << "https://чек.example/перевірка?№=15";
        // The payload is 324 bytes, so its length no longer fits in one byte and the command's
        // second length byte comes into play.
        QTest::newRow("longer than 255 bytes") << "https://cabinet.example/" + QString(300, QLatin1Char('x'));
    }
    void qrCodeGoesNative() {
        QFETCH(QString, payload);
        CapturedPrinter captured(profileNamed("epson-80"));
        QVERIFY(ok(captured.printer.printQrCode(payload)));
        const DecodedJob job = captured.lastJob();
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        // The payload is expected in UTF-8, not in the profile's code page that text lines use.
        QCOMPARE(job.qrPayloads, QList<QByteArray>{payload.toUtf8()});
        QCOMPARE(job.events,
                 (QStringList{"reset", "page 46", "qr model 2", "qr size 5", "qr level 49", "qr print"}));
        QVERIFY(job.images.isEmpty());
    }

    void qrCodeFallsBackToRaster_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("dotsPerModule");
        QTest::newRow("fiscal link at module size 5") << "https://cabinet.example/check/4000123456" << 5;
        // 700 bytes need version 21 (101 modules): 109 with the margin fit 384 dots at 3 a module.
        QTest::newRow("long text at a smaller module") << QString(700, QLatin1Char('7')) << 3;
    }
    void qrCodeFallsBackToRaster() {
        QFETCH(QString, payload);
        QFETCH(int, dotsPerModule);
        CapturedPrinter captured(profileNamed("generic-58"));
        QVERIFY(ok(captured.printer.printQrCode(payload)));
        const DecodedJob job = captured.lastJob();
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QVERIFY(job.qrPayloads.isEmpty());
        QCOMPARE(job.images.size(), 1);
        // 384 dots is the width of the print head assumed for this profile; a wider raster would
        // not fit the paper.
        QVERIFY(job.images.first().widthBytes * 8 <= 384);
        QVERIFY(sameAsQrCode(job.images.first(), payload.toUtf8(), dotsPerModule));
    }

    void qrCodeThatCannotBeMadeFails_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("payload");
        // 3000 bytes are more than the largest QR symbol can hold at any correction level, so both
        // the native and the raster path have to refuse.
        QTest::newRow("native, too long") << "epson-80" << QString(3000, QLatin1Char('a'));
        QTest::newRow("raster, too long") << "generic-58" << QString(3000, QLatin1Char('a'));
        QTest::newRow("native, empty") << "epson-80" << QString();
        QTest::newRow("raster, empty") << "generic-58" << QString();
    }
    void qrCodeThatCannotBeMadeFails() {
        QFETCH(QString, profile);
        QFETCH(QString, payload);
        CapturedPrinter captured(profileNamed(profile));
        const PrintResult result = QCoro::waitFor(captured.printer.printQrCode(payload));
        QVERIFY(!result.ok());
        QVERIFY(!result.reason().isEmpty());
        // A code that fails outside a transaction must not send even the opening commands.
        QVERIFY(captured.jobs.isEmpty());
    }

    // The order the receipt issues its operations in, as bytes.
    void aJobKeepsItsOperationsInOrder() {
        CapturedPrinter captured(profileNamed("epson-58"));
        EscPosPrinter &printer = captured.printer;
        // Every job starts with the reset, so one on its own has nothing to send.
        QVERIFY(ok(printer.initialise()));
        QVERIFY(captured.jobs.isEmpty());
        QVERIFY(ok(printer.beginTransaction()));
        QVERIFY(ok(printer.printText("dropped by the next begin")));
        // A second begin without an end discards what was gathered and starts afresh, so the text
        // above is missing from the expected events.
        QVERIFY(ok(printer.beginTransaction()));
        QVERIFY(ok(printer.setAlignment(PrintAlignment::Centre)));
        QVERIFY(ok(printer.printText("ТОВ \"Ромашка\"")));
        QVERIFY(ok(printer.separatorLine()));
        QVERIFY(ok(printer.boldOn()));
        QVERIFY(ok(printer.printRow({column("СУМА:", 20), column("45.00", 10, PrintAlignment::Right)})));
        QVERIFY(ok(printer.boldOff()));
        QVERIFY(ok(printer.lineWrap(4)));
        QVERIFY(ok(printer.cut()));
        // Nothing may reach the printer before endTransaction, or a receipt abandoned halfway
        // would already be partly on paper.
        QVERIFY(captured.jobs.isEmpty());
        QVERIFY(ok(printer.endTransaction()));
        QCOMPARE(captured.jobs.size(), 1);
        const DecodedJob job = captured.lastJob();
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        // "align 0" follows the first line although no call asks for it: an alignment holds for
        // one printed text and then falls back to the left. The row fills 32 columns as 21 + 11,
        // that is 5 + 16 and 6 + 5 characters.
        const QStringList expected{"reset",   "page 46",
                                   "align 1", "line ТОВ \"Ромашка\"",
                                   "align 0", "line " + QString(31, '-'),
                                   "bold 1",  "line СУМА:" + spaces(16) + spaces(6) + "45.00",
                                   "bold 0",  "feed 4",
                                   "cut"};
        QCOMPARE(job.events, expected);
        // The first end closed the transaction, so a repeated one fails and must not send the job
        // again.
        const PrintResult again = QCoro::waitFor(printer.endTransaction());
        QVERIFY(!again.ok());
        QCOMPARE(captured.jobs.size(), 1);
    }

    // A whole receipt is one job that resets the printer once, at its start, and still shows each
    // line as the receipt lays it out: the header centred, the goods on the left, the sum in bold.
    void aWholeReceiptResetsOnceAndKeepsItsLook() {
        CapturedPrinter captured(profileNamed("epson-80"));
        QVERIFY(QCoro::waitFor(printReceipt(captured.printer, saleCheck(), ReceiptOptions{"tovira.example"}))
                    .ok());
        QCOMPARE(captured.jobs.size(), 1);
        const DecodedJob job = captured.lastJob();
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QCOMPARE(job.events.mid(0, 2), (QStringList{"reset", "page 46"}));
        QCOMPARE(job.events.count("reset"), 1);
        QCOMPARE(job.events.filter(QRegularExpression("^page ")).size(), 1);
        // Matches by the start of the line, since rows carry padding and an amount after their
        // label. The index found also serves the alignments and bolds lists, which run parallel to
        // lines. A centred line still starts with its text, because centring is a printer command
        // and not leading spaces.
        const auto lineOf = [&job](const QString &start) {
            for (qsizetype i = 0; i < job.lines.size(); ++i)
                if (job.lines[i].startsWith(start))
                    return i;
            return qsizetype(-1);
        };
        const struct {
            QString start;
            int alignment;
            bool bold;
        } expected[] = {{"ТОВ \"Ґанок і Їжак\"", 1, false},
                        {"Крамниця на Євбазі", 0, false},
                        {"Касовий чек ПРОДАЖ", 0, false},
                        {"Сир твердий", 0, false},
                        {"2 X 10.00", 0, false},
                        {"ГОТІВКА 20.00 грн.", 0, false},
                        {"СУМА:", 0, true},
                        {"Не фіскальний чек", 0, false},
                        {"tovira.example", 0, true}};
        for (const auto &line : expected) {
            const qsizetype at = lineOf(line.start);
            QVERIFY2(at >= 0, qPrintable(line.start));
            QCOMPARE(job.alignments[at], line.alignment);
            QCOMPARE(job.bolds[at], line.bold);
        }
        QCOMPARE(job.events.last(), QStringLiteral("cut"));
    }

    void drawerKick_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<DrawerPin>("pin");
        QTest::addColumn<QString>("kick");
        QTest::newRow("epson, pin 2") << "epson-80" << DrawerPin::Pin2 << "drawer 0 25 250";
        QTest::newRow("epson 58 mm, pin 5") << "epson-58" << DrawerPin::Pin5 << "drawer 1 25 250";
        QTest::newRow("POS-58 firmware, pin 2") << "generic-58" << DrawerPin::Pin2 << "drawer 0 50 250";
    }
    // ESC p with the profile's pulse times: on its own a job of its own that puts nothing on the
    // paper; inside a job, in its place.
    void drawerKick() {
        QFETCH(QString, profile);
        QFETCH(DrawerPin, pin);
        QFETCH(QString, kick);
        CapturedPrinter captured(profileNamed(profile));
        // Read from the profile because the three rows of the table do not share one page number.
        const QString page = QStringLiteral("page %1").arg(captured.printer.profile().codePageNumber);
        QVERIFY(ok(captured.printer.openDrawer(pin)));
        QCOMPARE(captured.jobs.size(), 1);
        DecodedJob job = captured.lastJob();
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QCOMPARE(job.events, (QStringList{"reset", page, kick}));
        QVERIFY(job.lines.isEmpty());

        QVERIFY(ok(captured.printer.beginTransaction()));
        QVERIFY(ok(captured.printer.printText("Чек")));
        QVERIFY(ok(captured.printer.openDrawer(pin)));
        QVERIFY(ok(captured.printer.cut()));
        QVERIFY(ok(captured.printer.endTransaction()));
        job = captured.lastJob();
        QCOMPARE(job.events, (QStringList{"reset", page, "line Чек", kick, "cut"}));
    }

    void textIsCleanedAndWrapped() {
        CapturedPrinter captured(profileNamed("epson-58"));
        const QString hostile = QStringLiteral("Кава\x1b@\x1d"
                                               "V\tз молоком\r\n  Акцизна марка: AB1234567890123456789");
        // The input hides ESC @ and GS V, the commands for reset and cut, inside the text. Control
        // characters and the tab each turn into a space, CR LF ends one line, and leading spaces
        // stay.
        QVERIFY(ok(captured.printer.printText(hostile)));
        const DecodedJob job = captured.lastJob();
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        // The second source line has 16 characters up to the colon and would reach 38 with the
        // 21-character mark, beyond the 32 columns, so the mark moves down whole.
        QCOMPARE(job.lines, (QStringList{"Кава @ V з молоком", "  Акцизна марка:", "AB1234567890123456789"}));
        QCOMPARE(job.events.count("cut"), 0);
    }

    void lineWrapOutsideItsRangeFails_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none") << 0 << true;
        QTest::newRow("most") << 255 << true;
        QTest::newRow("negative") << -1 << false;
        QTest::newRow("too many") << 256 << false;
    }
    void lineWrapOutsideItsRangeFails() {
        QFETCH(int, lines);
        QFETCH(bool, accepted);
        CapturedPrinter captured(profileNamed("epson-80"));
        QCOMPARE(QCoro::waitFor(captured.printer.lineWrap(lines)).ok(), accepted);
        // Zero lines is accepted but produces nothing to send, so success alone does not imply a
        // job.
        QCOMPARE(captured.jobs.size(), accepted && lines > 0 ? 1 : 0);
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestEscPosPrinter)
#include "tst_escPosPrinter.moc"
