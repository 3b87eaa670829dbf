// The shift's X and Z reports as ESC/POS bytes, read back by the tests' own decoder.
#include "printer/printerTestKit.h"
#include "receipt/shiftReport.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira;
using namespace printertest;

// These let the types travel through QTest columns. The macro specialises a template of Qt's, so
// it has to stand outside any namespace and name the types in full.
Q_DECLARE_METATYPE(tovira::Shift)
Q_DECLARE_METATYPE(std::optional<tovira::Shift>)
Q_DECLARE_METATYPE(tovira::ShiftReport::Kind)

namespace {

// The alphabet has 33 letters, one more than a 58 mm line holds, so a run of them is bound to
// break across lines there.
const QString kUpper = QStringLiteral("АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЬЮЯ");
const QString kLower = QStringLiteral("абвгґдеєжзиіїйклмнопрстуфхцчшщьюя");

// `sales` sets the total alone; the breakdown stays at 100.5 + 200 = 300.5 whatever is passed.
// These two amounts lack their second decimal, so the report has to supply it. The closing time
// and the Z number stay unset.
Shift openShift(const QString &sales) {
    Shift shift;
    shift.id = QStringLiteral("41");
    shift.terminal_no = QStringLiteral("7");
    shift.terminal_num_fiscal = QStringLiteral("4000123456");
    shift.shift_fiscal = QStringLiteral("SF-9");
    shift.open = QStringLiteral("2026-12-18 08:00:00");
    shift.open_user = QStringLiteral("Олена Ґудзь");
    shift.sales_total = sales;
    shift.sales = {{QStringLiteral("Готівка"), QStringLiteral("100.5")},
                   {QStringLiteral("Картка"), QStringLiteral("200")}};
    shift.return_total = QStringLiteral("15.00");
    shift.returns = {{QStringLiteral("Готівка"), QStringLiteral("15.00")}};
    shift.deposit_total = QStringLiteral("500.00");
    shift.withdraw_total = QStringLiteral("120.50");
    shift.cash_lefts = QStringLiteral("465.00");
    shift.check_count = QStringLiteral("4");
    return shift;
}

// The same shift after its close, with the two fields that only a closed shift has here. Its total
// of 300.50 tells it apart from the 250 used for the figures before the close.
Shift closedShift() {
    Shift shift = openShift(QStringLiteral("300.50"));
    shift.close = QStringLiteral("2026-12-18 20:00:00");
    shift.z_fiscal = QStringLiteral("Z-77");
    return shift;
}

// Prints the report and decodes it, provided that printing succeeded and made exactly one job.
// Otherwise the returned job carries an error, so callers check `error` before they look at the
// lines.
DecodedJob printed(const ShiftReport &report, const QString &profile) {
    CapturedPrinter captured(profileNamed(profile));
    if (QCoro::waitFor(printShiftReport(captured.printer, report)).ok() && captured.jobs.size() == 1)
        return captured.lastJob();
    DecodedJob failed;
    failed.error = QStringLiteral("not printed as one job");
    return failed;
}

// The line that starts with `caption` and ends with `figure`, as a two-column row prints it.
bool hasRow(const DecodedJob &job, const QString &caption, const QString &figure) {
    for (const QString &line : job.lines)
        if (line.startsWith(caption) && line.trimmed().endsWith(QLatin1Char(' ') + figure))
            return true;
    return false;
}

} // namespace

// Both tests print through printed() and look for rows with hasRow(). The first checks the content
// of an X report on each profile, the second which figures closingReport() chooses for a Z report.
class TestShiftReport : public QObject {
    Q_OBJECT
private slots:
    void carriesTheFiguresInEveryLetter_data() {
        QTest::addColumn<QString>("profile");
        QTest::newRow("80 mm, Windows-1251") << "epson-80";
        QTest::newRow("80 mm, CP1125") << "epson-80-cp1125";
        QTest::newRow("58 mm, Windows-1251") << "epson-58";
        QTest::newRow("POS-58 firmware") << "generic-58";
    }
    // Every Ukrainian letter, both cases, comes back from the code page, and each figure stands on the
    // row of its caption as the shift has it (money with two decimals).
    void carriesTheFiguresInEveryLetter() {
        QFETCH(QString, profile);
        Shift shift = openShift(QStringLiteral("300.50"));
        // The name holds 33 + 1 + 33 = 67 characters, more than a line of either paper width.
        shift.open_user = kUpper + u' ' + kLower;
        const DecodedJob job =
            printed({ShiftReport::Kind::X, shift, QDateTime({2026, 12, 18}, {12, 30, 5})}, profile);
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QCOMPARE(job.events.mid(0, 2).first(), QStringLiteral("reset"));
        // One reset, at the very start: another one later would drop the settings made since.
        QCOMPARE(job.events.count("reset"), 1);
        QCOMPARE(job.lines.first(), QStringLiteral("X-ЗВІТ"));
        // Joined without a separator, so an alphabet broken across lines becomes one run again and
        // can be searched for.
        const QString paper = job.lines.join(QString());
        QVERIFY2(paper.contains(kUpper) && paper.contains(kLower), qPrintable(paper));
        // U+FFFD is Unicode's replacement character, the usual sign of a byte that could not be
        // decoded.
        QVERIFY(!paper.contains(QChar(0xFFFD)));
        // The print time is formatted with the day first, while the opening time below appears
        // exactly as the shift's text has it.
        QVERIFY(job.lines.contains(QStringLiteral("Надруковано: 18.12.2026 12:30:05")));
        QVERIFY(job.lines.contains(QStringLiteral("Каса: 7")));
        QVERIFY(job.lines.contains(QStringLiteral("ФН ПРРО: 4000123456")));
        QVERIFY(job.lines.contains(QStringLiteral("Зміна № SF-9")));
        QVERIFY(job.lines.contains(QStringLiteral("Відкрито: 2026-12-18 08:00:00")));
        // "100.5" must come out as "100.50" and "200" as "200.00", but the number of receipts
        // stays a plain "4". The cash caption occurs twice, under sales and under returns, and the
        // figure tells the rows apart.
        const QList<std::pair<QString, QString>> rows{
            {"Продажі", "300.50"},        {"  Готівка", "100.50"},       {"  Картка", "200.00"},
            {"Повернення", "15.00"},      {"  Готівка", "15.00"},        {"Внесення готівки", "500.00"},
            {"Видача готівки", "120.50"}, {"Залишок готівки", "465.00"}, {"Кількість чеків", "4"}};
        for (const auto &[caption, figure] : rows)
            QVERIFY2(hasRow(job, caption, figure), qPrintable(caption + u' ' + figure));
        QCOMPARE(job.events.last(), QStringLiteral("cut"));
    }

    void zSaysWhichFiguresItHolds_data() {
        QTest::addColumn<std::optional<Shift>>("answered");
        QTest::addColumn<ShiftReport::Kind>("kind");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("sales");
        const QString after = QStringLiteral("Підсумки після закриття зміни");
        const QString before = QStringLiteral("Підсумки перед закриттям зміни");
        QTest::newRow("the close answered with the closed shift")
            << std::optional(closedShift()) << ShiftReport::Kind::ZAfterClose << after << "300.50";
        // A shift with nothing but its id: an answer counts by its figures, so this one must lead
        // to the same report as no answer.
        Shift withoutFigures;
        withoutFigures.id = QStringLiteral("41");
        QTest::newRow("an answer without figures")
            << std::optional(withoutFigures) << ShiftReport::Kind::ZBeforeClose << before << "250.00";
        QTest::newRow("no shift in the answer")
            << std::optional<Shift>() << ShiftReport::Kind::ZBeforeClose << before << "250.00";
    }
    // The Z report takes the close's final figures when its answer has them, else those read just
    // before the close, and its paper says which.
    void zSaysWhichFiguresItHolds() {
        QFETCH(std::optional<Shift>, answered);
        QFETCH(ShiftReport::Kind, kind);
        QFETCH(QString, note);
        QFETCH(QString, sales);
        // The fallback shift has "250" as its total and the closed one "300.50", so the printed
        // sales figure shows which was used. The time is not checked, so the current one will do.
        const ShiftReport report =
            closingReport(answered, openShift(QStringLiteral("250")), QDateTime::currentDateTime());
        QCOMPARE(report.kind, kind);
        const DecodedJob job = printed(report, QStringLiteral("epson-80"));
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QCOMPARE(job.lines.mid(0, 2), (QStringList{"Z-ЗВІТ", note}));
        QVERIFY(hasRow(job, QStringLiteral("Продажі"), sales));
        // The Z number and the closing time exist only in the closed shift, so both lines must be
        // present in one case and absent in the other.
        const bool final = kind == ShiftReport::Kind::ZAfterClose;
        QCOMPARE(job.lines.contains(QStringLiteral("Z-звіт № Z-77")), final);
        QCOMPARE(job.lines.contains(QStringLiteral("Закрито: 2026-12-18 20:00:00")), final);
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestShiftReport)
#include "tst_shiftReport.moc"
