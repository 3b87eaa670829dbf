#pragma once
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

namespace tovira {

// What one printer operation answers: done, or the reason it failed.
class PrintResult {
public:
    static PrintResult done() { return PrintResult(); }
    static PrintResult failed(QString reason);
    bool ok() const { return m_reason.isEmpty(); }
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

enum class PrintAlignment { Left, Centre, Right };

// The connector pin of the printer's drawer port that the cash drawer hangs on.
enum class DrawerPin { Pin2, Pin5 };

// One column of a printed row; widths are shares of 30, whatever the paper.
struct PrintColumn {
    QString text;
    int width = 0;
    PrintAlignment alignment = PrintAlignment::Left;
};

// The receipt printer: the caller awaits each operation before issuing the next.
class ReceiptPrinter {
public:
    virtual ~ReceiptPrinter() = default;
    // Resets the printer (modes back to their defaults, the profile's code page selected again).
    virtual QCoro::Task<PrintResult> initialise() = 0;
    // Starts a buffered job, dropping whatever an earlier unfinished job held.
    virtual QCoro::Task<PrintResult> beginTransaction() = 0;
    // Sends the buffered job to the printer and closes it.
    virtual QCoro::Task<PrintResult> endTransaction() = 0;
    virtual QCoro::Task<PrintResult> setAlignment(PrintAlignment alignment) = 0;
    // One text and a line feed; then alignment and bold are back to their defaults, as an initialise
    // leaves them (the code page stays: the printer is not reset).
    virtual QCoro::Task<PrintResult> printText(QString text) = 0;
    virtual QCoro::Task<PrintResult> printRow(QList<PrintColumn> columns) = 0;
    // Module size 5, error correction M.
    virtual QCoro::Task<PrintResult> printQrCode(QString payload) = 0;
    virtual QCoro::Task<PrintResult> separatorLine() = 0;
    // Feeds `lines` empty lines.
    virtual QCoro::Task<PrintResult> lineWrap(int lines) = 0;
    virtual QCoro::Task<PrintResult> boldOn() = 0;
    virtual QCoro::Task<PrintResult> boldOff() = 0;
    virtual QCoro::Task<PrintResult> cut() = 0;
    // Kicks the cash drawer on `pin` with the printer's pulse times; nothing goes on the paper.
    virtual QCoro::Task<PrintResult> openDrawer(DrawerPin pin) = 0;
};

enum class PrinterOperation {
    Initialise,
    BeginTransaction,
    EndTransaction,
    SetAlignment,
    PrintText,
    PrintRow,
    PrintQrCode,
    SeparatorLine,
    LineWrap,
    BoldOn,
    BoldOff,
    Cut,
    OpenDrawer,
};

// One call as the recording printer saw it.
struct PrinterCall {
    PrinterOperation operation = PrinterOperation::Initialise;
    QString text; // printText, printQrCode
    PrintAlignment alignment = PrintAlignment::Left;
    QList<PrintColumn> columns;
    int lines = 0;
    DrawerPin pin = DrawerPin::Pin2; // openDrawer
    // One readable line per call, e.g. `row [17 left "2 X 10.00"] [13 right "20.00"]`.
    QString describe() const;
};

// Records every call; an operation named in `failures` answers with that reason (and is still recorded).
class RecordingReceiptPrinter final : public ReceiptPrinter {
public:
    QCoro::Task<PrintResult> initialise() override;
    QCoro::Task<PrintResult> beginTransaction() override;
    QCoro::Task<PrintResult> endTransaction() override;
    QCoro::Task<PrintResult> setAlignment(PrintAlignment alignment) override;
    QCoro::Task<PrintResult> printText(QString text) override;
    QCoro::Task<PrintResult> printRow(QList<PrintColumn> columns) override;
    QCoro::Task<PrintResult> printQrCode(QString payload) override;
    QCoro::Task<PrintResult> separatorLine() override;
    QCoro::Task<PrintResult> lineWrap(int lines) override;
    QCoro::Task<PrintResult> boldOn() override;
    QCoro::Task<PrintResult> boldOff() override;
    QCoro::Task<PrintResult> cut() override;
    QCoro::Task<PrintResult> openDrawer(DrawerPin pin) override;

    QStringList described() const;

    QList<PrinterCall> calls;
    QMap<PrinterOperation, QString> failures;

private:
    PrintResult record(PrinterCall call);
};

QString alignmentName(PrintAlignment alignment);

} // namespace tovira
