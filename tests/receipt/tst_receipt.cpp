// The printed receipt of a check, through the recording double, the text preview and ESC/POS.
#include "platform/printer/printerFactory.h"
#include "platform/printer/textPreviewPrinter.h"
#include "printer/escPosTestDecoder.h"
#include "receipt/receipt.h"
#include "support/receiptSamples.h"
#include "support/testMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;
using namespace receiptsamples;

// Needed for the `check` and `failing` columns of the tests below.
Q_DECLARE_METATYPE(tovira::Check)
Q_DECLARE_METATYPE(tovira::PrinterOperation)

namespace {

// Shared by every receipt here; the rows expect this text in bold near the end of the paper.
const ReceiptOptions options{QStringLiteral("tovira.example/till")};

// Prints one receipt and waits for it. It takes the printer interface, so the recording, the
// preview and the ESC/POS printer all go through the same receipt code.
PrintResult printWith(ReceiptPrinter &printer, const Check &check) {
    return QCoro::waitFor(printReceipt(printer, check, options));
}

// The preview's paper lines without the padding that places them.
QStringList paperLines(const QString &paper) {
    QStringList lines;
    for (const QString &line : paper.split(QLatin1Char('\n')))
        lines << line.trimmed();
    return lines;
}

// Whether `part` stands in `whole` as one unbroken run.
bool containsRun(const QStringList &whole, const QStringList &part) {
    // The bound is written as a sum, so a `part` longer than `whole` ends the loop before it
    // starts and gives false. An empty `part` matches at once, which lets a row without expected
    // calls pass.
    for (qsizetype at = 0; at + part.size() <= whole.size(); ++at)
        if (whole.mid(at, part.size()) == part)
            return true;
    return false;
}

// The sample sale with other payments. Its sum is not worked out anew: it stays 302.00, which the
// payments in the rows add up to in most cases but need not.
Check withPayments(QList<Payment> payments) {
    Check check = fiscalSale();
    check.payments = std::move(payments);
    return check;
}

Check withOperationType(const QString &type) {
    Check check = fiscalSale();
    check.operation_type = type;
    return check;
}

// Like the payments, the new lines leave the sample's totals as they were, so such rows check the
// goods and not the sum.
Check withLines(QList<SaleProduct> lines) {
    Check check = fiscalSale();
    check.sales = std::move(lines);
    return check;
}

// The form in which the recording describes a printed text. Quotes inside the text are not
// escaped.
QString quotedText(const QString &text) {
    return QStringLiteral("text \"") + text + QLatin1Char('"');
}

} // namespace

// A receipt is checked at three levels: the recorded calls show the order of operations, the
// preview shows the text on paper, and the decoded ESC/POS bytes show what reaches a printer. The
// failure test makes one operation of the recording fail to see where printing stops.
class TestReceipt : public QObject {
    Q_OBJECT
private slots:
    void printsFromTheCheck_data();
    void printsFromTheCheck();
    void previewOfAWholeSale();
    void stopsAtTheFirstFailure_data();
    void stopsAtTheFirstFailure();
    void escPosCarriesTheTextsAndTheFiscalLink();
};

// `paper`: lines of the preview, each as often as it must appear (trimmed); `absent`: texts that
// must appear nowhere on the paper; `calls`: operations that must follow one another unbroken.
void TestReceipt::printsFromTheCheck_data() {
    QTest::addColumn<Check>("check");
    QTest::addColumn<QStringList>("paper");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("calls");

    const QString refundHeading = QStringLiteral("Касовий чек ПОВЕРНЕННЯ");
    QTest::newRow("refund: heading on top and again after the terminal")
        << cardRefund() << QStringList{refundHeading, refundHeading, "Картка Приват"}
        << QStringList{"Касовий чек ПРОДАЖ", "ГОТІВКА"}
        << QStringList{quotedText("БЕЗГОТІВКОВА 225.50 грн."),
                       quotedText("Картка Приват"),
                       quotedText("Еквайр: ПриватБанк"),
                       quotedText("Термінал: S1T00731"),
                       quotedText(refundHeading),
                       quotedText("ЕПЗ: 5168********4407"),
                       quotedText("Транзакція RNN: 438716251093"),
                       quotedText("Платіжна система: MASTERCARD"),
                       quotedText("Код авторизації: A7K29Q")};
    QTest::newRow("sale: heading once")
        << fiscalSale() << QStringList{"Касовий чек ПРОДАЖ"} << QStringList{refundHeading}
        << QStringList{"wrap 1", quotedText("Касовий чек ПРОДАЖ"), "separator"};
    // A card payment of the full sum adds a terminal block, and the heading is repeated after it;
    // the cash sale above has it once.
    Check saleByCard = withPayments({cardPayment("302.00")});
    QTest::newRow("sale by card: the sale heading after the terminal")
        << saleByCard << QStringList{"Касовий чек ПРОДАЖ", "Касовий чек ПРОДАЖ"} << QStringList{}
        << QStringList{quotedText("Термінал: S1T00731"), quotedText("Касовий чек ПРОДАЖ")};
    // An operation that is neither a sale nor a refund goes straight from the identifiers to the
    // separator, with a blank line between them.
    QTest::newRow("another operation type: no heading")
        << withOperationType(QStringLiteral("Службове внесення")) << QStringList{}
        << QStringList{"Касовий чек"}
        << QStringList{quotedText("ІД : 412345678901 41234567"), "wrap 1", "separator"};
    // The arguments are the sum, the amount handed over and the change: 500.00 - 320.00 = 180.00.
    // "Готівка" is searched with regard to case, so the capitals of the sum line do not count as
    // the label.
    QTest::newRow("cash handed over: paid and change rows, no label")
        << withPayments({cashPayment("320.00", "500.00", "180.00")}) << QStringList{"ГОТІВКА 320.00 грн."}
        << QStringList{"Готівка"}
        << QStringList{quotedText("ГОТІВКА 320.00 грн."), "row [20 left \"Сплачено:\"] [10 right \"500.00\"]",
                       "row [20 left \"Решта:\"] [10 right \"180.00\"]"};
    // The amounts handed over give 100 + 202 plus the 50.5 to be returned: 150.5 + 202 = 352.50.
    // The empty change of the second payment adds nothing, which leaves 50.50.
    QTest::newRow("provided summed over payments")
        << withPayments({cashPayment("100", "150.5", "50.5"), cashPayment("202", "202", "")}) << QStringList{}
        << QStringList{}
        << QStringList{"row [20 left \"Сплачено:\"] [10 right \"352.50\"]",
                       "row [20 left \"Решта:\"] [10 right \"50.50\"]"};
    // An empty amount and one that is not a number both count as nothing, so neither row is
    // printed and the bold sum follows without them.
    QTest::newRow("nothing handed over: no paid or change rows")
        << withPayments({cashPayment("302.00", "", "abc")}) << QStringList{"ГОТІВКА 302.00 грн."}
        << QStringList{"Сплачено:", "Решта:"}
        << QStringList{"bold on", "row [20 left \"СУМА:\"] [10 right \"302.00\"]"};
    // 0.375 x 120 = 45.00, followed by the tax letter. A whole quantity loses its decimals, "2.0"
    // becoming "2", and 2 x 18.25 = 36.50 stands alone because that line has no letter.
    QTest::newRow("weighed and whole quantities")
        << withLines({goodsLine("Сир", "0.375", "120", "А"), goodsLine("Вода", "2.0", "18.25", "")})
        << QStringList{} << QStringList{}
        << QStringList{quotedText("Сир"), "row [17 left \"0.375 X 120.00\"] [13 right \"45.00 А\"]",
                       quotedText("Вода"), "row [17 left \"2 X 18.25\"] [13 right \"36.50\"]", "separator"};
    // When the quantity or the price is missing or not a number, no cost can be worked out. A dash
    // takes its place, and the given text is kept as it is: an empty quantity leaves " X 2.00".
    QTest::newRow("a line without a number still printed")
        << withLines({goodsLine("Пакет", "", "2.00"), goodsLine("Хліб", "1", "ціна")})
        << QStringList{"Пакет", "Хліб"} << QStringList{}
        << QStringList{quotedText("Пакет"), "row [17 left \" X 2.00\"] [13 right \"—\"]", quotedText("Хліб"),
                       "row [17 left \"1 X ціна\"] [13 right \"—\"]", "separator"};
    // The excise labels are indented by two spaces in the calls, while the lines in `paper` are
    // compared after trimming.
    QTest::newRow("codes and excise labels under the name")
        << fiscalSale() << QStringList{"Код УКТЗЕД 0406", "Штрихкод 2200375012000"} << QStringList{}
        << QStringList{quotedText("Вино біле сухе"), quotedText("  Акцизна марка: AAAB123456"),
                       quotedText("  Акцизна марка: AAAB123457"),
                       "row [17 left \"1 X 225.50\"] [13 right \"225.50 АБ\"]"};
    QTest::newRow("fiscal: discount, sum in bold, taxes, fiscal numbers")
        << fiscalSale()
        << QStringList{"ЧЕК № ФН:3018765432 ВН:154", "15.12.2026 14:32:07",          "\"Онлайн\"",
                       "Касир: Олена Петренко",      "ФН ПРРО:4000123456 ЛН ПРРО:3", "Фіскальний чек",
                       "tovira.example/till"}
        << QStringList{"Не фіскальний чек"}
        << QStringList{"row [24 left \"Знижка:\"] [6 right \"5.00\"]",
                       "bold on",
                       "row [20 left \"СУМА:\"] [10 right \"302.00\"]",
                       "bold off",
                       "row [24 left \"ПДВ \"А\" 20%\"] [6 right \"51.17\"]",
                       "row [24 left \"Акциз \"Б\" 5%\"] [6 right \"10.74\"]"};
    // The searches respect case, so "Фіскальний чек" can be absent although "Не фіскальний чек"
    // stands on the paper twice.
    QTest::newRow("non-fiscal: twice marked, no fiscal lines")
        << nonFiscalSale() << QStringList{"Не фіскальний чек", "Не фіскальний чек"}
        << QStringList{"ЧЕК № ФН:", "Онлайн", "Касир:", "ФН ПРРО:", "Фіскальний чек"}
        << QStringList{"wrap 1",       quotedText("Не фіскальний чек"),
                       "align centre", "qr \"https://cabinet.example/check/7f3e2a\"",
                       "wrap 1",       quotedText("Не фіскальний чек"),
                       "bold on",      quotedText("tovira.example/till"),
                       "bold off",     "wrap 4",
                       "cut",          "end"};
    // Without a link the call that prints the code drops out, and "align centre" is followed
    // directly by the blank line.
    Check noLink = nonFiscalSale();
    noLink.fiscal_link.clear();
    QTest::newRow("no fiscal link: no QR code, the rest printed")
        << noLink << QStringList{"Не фіскальний чек", "Не фіскальний чек"} << QStringList{"[QR]"}
        << QStringList{"align centre", "wrap 1", quotedText("Не фіскальний чек"), "bold on"};
    // 0.001 is above zero but gives 0.00 with two decimals, so whether to print the row depends on
    // the rounded amount.
    Check noDiscount = fiscalSale();
    noDiscount.total_discount = QStringLiteral("0.001");
    QTest::newRow("a discount that rounds to nothing is left out")
        << noDiscount << QStringList{} << QStringList{"Знижка:"} << QStringList{};
}

void TestReceipt::printsFromTheCheck() {
    QFETCH(Check, check);
    QFETCH(QStringList, paper);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, calls);

    // The recording keeps every call in order, which the paper alone could not show: bold,
    // alignment and the end of the transaction leave no text of their own.
    RecordingReceiptPrinter recording;
    QVERIFY(printWith(recording, check).ok());
    const QStringList described = recording.described();
    QVERIFY2(containsRun(described, calls), qPrintable(described.join(QLatin1Char('\n'))));
    // Whatever the check holds, a receipt starts with these three calls and closes its transaction
    // last.
    QCOMPARE(described.mid(0, 3), (QStringList{"initialise", "begin", "align centre"}));
    QCOMPARE(described.last(), QStringLiteral("end"));

    TextPreviewPrinter preview(*findPrinterProfile(QStringLiteral("epson-80")));
    QVERIFY(printWith(preview, check).ok());
    const QStringList lines = paperLines(preview.paper());
    // The count must match exactly: a heading listed twice has to appear twice, and a third copy
    // fails as well. Whole lines are compared here, whereas `absent` below is searched for
    // anywhere in the paper.
    for (const QString &line : paper)
        QVERIFY2(lines.count(line) == paper.count(line), qPrintable(line + "\n---\n" + preview.paper()));
    for (const QString &text : absent)
        QVERIFY2(!preview.paper().contains(text), qPrintable(text + "\n---\n" + preview.paper()));
}

// The whole paper of a sale on 58 mm: the order of the parts and the places of the texts.
void TestReceipt::previewOfAWholeSale() {
    TextPreviewPrinter preview(*findPrinterProfile(QStringLiteral("epson-58")));
    QVERIFY(printWith(preview, fiscalSale()).ok());
    // RECEIPT_SOURCES must be a string literal, as the compiler joins it with the file name.
    QFile expected(QStringLiteral(RECEIPT_SOURCES "/sale-58.txt"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QString wanted = QString::fromUtf8(expected.readAll());
    // The actual paper is saved before the comparison, since a failing QCOMPARE leaves the
    // function. Truncating removes the tail of a longer file from an earlier run.
    if (preview.paper() != wanted) {
        // Beside the test program, to compare line by line.
        QFile actual(QStringLiteral("sale-58.actual.txt"));
        QVERIFY(actual.open(QIODevice::WriteOnly | QIODevice::Truncate));
        actual.write(preview.paper().toUtf8());
    }
    QCOMPARE(preview.paper(), wanted);
}

// `last` describes the first call of the failing operation in the sample sale. For a text that is
// the seller's name and for a row the first goods line, so a change to the sample's beginning
// needs a change here.
void TestReceipt::stopsAtTheFirstFailure_data() {
    QTest::addColumn<PrinterOperation>("failing");
    QTest::addColumn<QString>("last"); // the last operation issued
    QTest::newRow("initialise") << PrinterOperation::Initialise << "initialise";
    QTest::newRow("begin") << PrinterOperation::BeginTransaction << "begin";
    QTest::newRow("text") << PrinterOperation::PrintText << "text \"ТОВ \"Світанок\"\"";
    QTest::newRow("row") << PrinterOperation::PrintRow
                         << "row [17 left \"0.375 X 120.00\"] [13 right \"45.00 А\"]";
    QTest::newRow("QR code") << PrinterOperation::PrintQrCode
                             << "qr \"https://cabinet.tax.gov.ua/cashregs/check?id=3018765432\"";
    QTest::newRow("cut") << PrinterOperation::Cut << "cut";
    QTest::newRow("end") << PrinterOperation::EndTransaction << "end";
}

void TestReceipt::stopsAtTheFirstFailure() {
    QFETCH(PrinterOperation, failing);
    QFETCH(QString, last);
    RecordingReceiptPrinter recording;
    // The chosen operation fails with this reason, and the receipt must hand the same text back
    // unchanged.
    recording.failures.insert(failing, QStringLiteral("out of paper"));
    const PrintResult result = printWith(recording, fiscalSale());
    QCOMPARE(result.reason(), QStringLiteral("out of paper"));
    const QStringList described = recording.described();
    QCOMPARE(described.last(), last);
    // The failed call is the last one and its first occurrence is at the end too, so it was
    // neither repeated nor followed by another. With "begin" that makes 1 + 1 = 2 calls: the
    // transaction is not even ended after a failure.
    QCOMPARE(recording.calls.count(), described.indexOf(last) + 1);
}

// The bytes a real printer gets: Ukrainian texts in its code page, the QR code of the fiscal link.
void TestReceipt::escPosCarriesTheTextsAndTheFiscalLink() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.bin"));
    // A "file:" destination writes the job to a file. When no printer can be made, `printer` is
    // null and `error` says why, so it is checked before use.
    PrinterSetup setup = makeReceiptPrinter(QStringLiteral("file:") + path, QStringLiteral("epson-80"));
    QVERIFY2(setup.printer, qPrintable(setup.error));
    const Check check = cardRefund();
    const PrintResult result = printWith(*setup.printer, check);
    QVERIFY2(result.ok(), qPrintable(result.reason()));

    // The printer still exists at this point, so the end of the transaction must already have put
    // the whole job into the file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const printertest::DecodedJob job = printertest::TestDecoder::decode(file.readAll());
    QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
    QStringList lines;
    // Trimming removes the padding of centred texts and the indent of the excise labels, so the
    // texts below can be compared as whole lines.
    for (const QString &line : job.lines)
        lines << line.trimmed();
    for (const char *text : {"ТОВ \"Світанок\"", "Касовий чек ПОВЕРНЕННЯ", "Вино біле сухе",
                             "Акцизна марка: AAAB123456", "Термінал: S1T00731", "Еквайр: ПриватБанк",
                             "Касир: Олена Петренко", "ЧЕК № ФН:3018765470 ВН:161", "Фіскальний чек"})
        QVERIFY2(lines.contains(QString::fromUtf8(text)), text);
    QCOMPARE(lines.count(QStringLiteral("Касовий чек ПОВЕРНЕННЯ")), 2);
    // Comparing the whole list also demands that there is just one QR code, with the link as UTF-8
    // bytes.
    QCOMPARE(job.qrPayloads, QList<QByteArray>{check.fiscal_link.toUtf8()});
    QCOMPARE(job.events.count(QStringLiteral("cut")), 1);
}

TOVIRA_TEST_GUILESS_MAIN(TestReceipt)
#include "tst_receipt.moc"
