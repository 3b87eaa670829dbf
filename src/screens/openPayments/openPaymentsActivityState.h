#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "openPayments/openItems.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// "Незавершені оплати": every sale and card payment still in doubt, with what the shop can do about
// each. An item leaves the list only when it is settled: looked up, issued, refunded or marked by
// hand against the vendor's own report.
class OpenPaymentsActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    static inline const QString title = QStringLiteral("Незавершені оплати");
    static inline const QString emptyText = QStringLiteral("Незавершених оплат немає");

    // What a row's button does.
    enum class Action { LookUp, IssueCheck, RefundOnDevice, FoundInReport, NotPaid };
    Q_ENUM(Action)

    explicit OpenPaymentsActivityState(AppContext &context);

    bool loading() const { return m_loading; }
    bool empty() const { return m_items.isEmpty(); }
    const QList<OpenItem> &items() const { return m_items; }
    // One map a row: "title", "lines" (time and cashier, the sum, the goods, the reference) and
    // "actions" (each "text" and "action").
    QVariantList rows() const;
    // The actions a row offers, in the order shown.
    QList<Action> actionsOf(const OpenItem &item) const;
    static QString actionText(Action action);

    // Reads the list; the view calls it when it opens.
    Q_INVOKABLE void start();
    // A row's button.
    Q_INVOKABLE void act(int row, int action);
    // The same, for tests: ends when the action has.
    QCoro::Task<> run(int row, Action action);

private:
    QCoro::Task<> lookUp(OpenItem item);
    QCoro::Task<> lookUpCash(OpenItem item);
    QCoro::Task<> issueCheck(OpenItem item);
    QCoro::Task<> refundOnDevice(OpenItem item);
    QCoro::Task<> settleByHand(OpenItem item, Action action);
    QString referenceName(const OpenItem &item) const;
    void reload();
    void setLoading(bool loading);

    bool m_loading = false;
    QList<OpenItem> m_items;
};

} // namespace tovira
