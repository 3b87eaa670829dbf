#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "models/shift.h"
#include "receipt/shiftReport.h"
#include "sales/salesOperations.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tovira {

// The working shift as the back office reports it, and its four operations: open, deposit,
// withdraw and close. A successful operation closes the screen; the next opening shows the new
// figures. A deposit or withdrawal goes through the cash journal: one whose answer was lost is never
// sent again before the shift's totals tell whether it was made. With a receipt printer the X report
// prints the open shift's figures, the close prints the Z report (a failed print leaves the shift
// closed and offers the report again), and a cash drawer behind the printer can be opened.
class ShiftActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString depositTotal READ depositTotal NOTIFY changed)
    Q_PROPERTY(QString withdrawTotal READ withdrawTotal NOTIFY changed)
    Q_PROPERTY(QString salesTotal READ salesTotal NOTIFY changed)
    Q_PROPERTY(QString returnTotal READ returnTotal NOTIFY changed)
    Q_PROPERTY(QString cashLefts READ cashLefts NOTIFY changed)
    Q_PROPERTY(QVariantList salesLines READ salesLines NOTIFY changed)
    Q_PROPERTY(QVariantList returnLines READ returnLines NOTIFY changed)
    Q_PROPERTY(QString depositAmount READ depositAmount WRITE setDepositAmount NOTIFY changed)
    Q_PROPERTY(QString withdrawalAmount READ withdrawalAmount WRITE setWithdrawalAmount NOTIFY changed)
    Q_PROPERTY(bool printsReports READ printsReports CONSTANT)
    Q_PROPERTY(bool hasDrawer READ hasDrawer CONSTANT)
    Q_PROPERTY(bool reprintOffered READ reprintOffered NOTIFY changed)

public:
    static inline const QString failedTitle = QStringLiteral("Network error");
    static inline const QString failedMessage = QStringLiteral("Please try again");
    static inline const QString refusedTitle = QStringLiteral("Операцію відхилено");
    static inline const QString unknownTitle = QStringLiteral("Результат операції невідомий");
    static inline const QString alreadyDoneTitle = QStringLiteral("Операцію вже проведено");
    static inline const QString notSentTitle = QStringLiteral("Операцію не надіслано");
    static inline const QString printerTitle = QStringLiteral("Принтер");

    enum class Operation { Open, Deposit, Withdrawal, Close };

    explicit ShiftActivityState(AppContext &context);

    bool loading() const { return m_loading; }
    bool isOpen() const { return m_shift.isOpen(); }
    QString title() const;
    const Shift &shift() const { return m_shift; }
    QString depositTotal() const { return shown(m_shift.deposit_total); }
    QString withdrawTotal() const { return shown(m_shift.withdraw_total); }
    QString salesTotal() const { return shown(m_shift.sales_total); }
    QString returnTotal() const { return shown(m_shift.return_total); }
    QString cashLefts() const { return shown(m_shift.cash_lefts); }
    QVariantList salesLines() const { return payLines(m_shift.sales); }
    QVariantList returnLines() const { return payLines(m_shift.returns); }
    QString depositAmount() const { return m_depositAmount; }
    QString withdrawalAmount() const { return m_withdrawalAmount; }
    // Each edit of an amount field goes through the money filter (utils/decimalTextInputFormatter.h):
    // an edit it refuses leaves the amount as it was; a comma becomes a point.
    void setDepositAmount(const QString &text);
    void setWithdrawalAmount(const QString &text);
    // Cents: the amount fields' decimals.
    static constexpr int amountDecimals = 2;
    // A figure of the shift as shown: "0" for one the back office did not send.
    static QString shown(const QString &value);

    // A receipt printer is set up: the X and Z reports go on paper.
    bool printsReports() const;
    bool hasDrawer() const;
    // The shift was closed but its Z report did not print: "Друкувати ще раз" prints it again.
    bool reprintOffered() const { return m_zReport.has_value(); }

    // Loads the shift; the view calls it once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void openShift() { run(Operation::Open); }
    Q_INVOKABLE void deposit() { run(Operation::Deposit); }
    Q_INVOKABLE void withdraw() { run(Operation::Withdrawal); }
    Q_INVOKABLE void closeShift() { run(Operation::Close); }
    // "Друкувати X-звіт": the open shift's figures read afresh and printed.
    Q_INVOKABLE void printXReport() { printX(); }
    // "Друкувати ще раз": the Z report that did not print.
    Q_INVOKABLE void printZReportAgain() { printZ(); }
    // "Відкрити скриньку".
    Q_INVOKABLE void openDrawer() { kickDrawer(); }

    QCoro::Task<> getshift();
    // Runs one operation; an empty amount field does nothing.
    QCoro::Task<> run(Operation operation);
    QCoro::Task<> printX();
    QCoro::Task<> printZ();
    QCoro::Task<> kickDrawer();

private:
    static QVariantList payLines(const QList<Pay> &pays);
    static bool movesCash(Operation operation);
    QString &amountField(Operation operation);
    // Open and close: sent as they are.
    QCoro::Task<> changeShift(Operation operation);
    // The shift as the back office has it just before the close: the Z report's figures when the
    // close's answer holds none. The figures loaded with the screen when it cannot be read.
    QCoro::Task<Shift> shiftBeforeClose();
    // A deposit or withdrawal: its open entries settled first, then sent through the journal.
    QCoro::Task<> moveCash(Operation operation);
    // Settles the journal's open entries of the operation by the shift's totals; true when it may be sent.
    QCoro::Task<bool> settleOpen(Operation operation);
    void showShift(const ShiftResult &result);
    void succeed();
    // `what`: the operation and its amount, named in what the cashier is told ("" for open and close).
    void showRefusal(const QString &what, const QString &words);
    void tell(const QString &title, const QString &message);
    void setLoading(bool loading);

    bool m_loading = false;
    Shift m_shift;
    QString m_shiftId;
    QString m_depositAmount;
    QString m_withdrawalAmount;
    // The Z report of a close, kept until it has printed.
    std::optional<ShiftReport> m_zReport;
};

} // namespace tovira
