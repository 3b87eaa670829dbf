#include "shift/shiftActivityState.h"

#include "api/toviraApi.h"
#include "common/appContext.h"
#include "common/transferError.h"
#include "config/config.h"
#include "platform/dialogs.h"
#include "sales/salesOperations.h"
#include "utils/decimalTextInputFormatter.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QPointer>
#include <QVariantMap>

namespace tovira {

namespace {
const QString noNetworkTitle = QStringLiteral("Помилка мережі");
// The back office's own refusal, as the client words it.
const QString refusalPrefix = QStringLiteral("api: ");
} // namespace

ShiftActivityState::ShiftActivityState(AppContext &context)
    : ScreenState(context) {}

QString ShiftActivityState::title() const {
    return isOpen() ? QStringLiteral("Зміна відкрита") : QStringLiteral("Зміна закрита");
}

QString ShiftActivityState::shown(const QString &value) {
    return value == Shift::nullText() ? QStringLiteral("0") : value;
}

QVariantList ShiftActivityState::payLines(const QList<Pay> &pays) {
    QVariantList lines;
    for (const Pay &pay : pays)
        lines.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("- ") + pay.label},
                                 {QStringLiteral("value"), shown(pay.value)}});
    return lines;
}

void ShiftActivityState::setDepositAmount(const QString &text) {
    m_depositAmount = applyDecimalEdit(m_depositAmount, text, amountDecimals);
    emit changed();
}

void ShiftActivityState::setWithdrawalAmount(const QString &text) {
    m_withdrawalAmount = applyDecimalEdit(m_withdrawalAmount, text, amountDecimals);
    emit changed();
}

void ShiftActivityState::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

void ShiftActivityState::start() {
    getshift();
}

QCoro::Task<> ShiftActivityState::getshift() {
    const QPointer<ShiftActivityState> self(this);
    AppContext &app = context();
    if (!co_await checkInternet(app.connectivity)) {
        oneButtonDialog(app.dialogs, this, noNetworkTitle, QString());
        co_return;
    }
    setLoading(true);
    const ShiftResult result = co_await getShift(app.api);
    if (!self)
        co_return;
    if (result.failed()) {
        setLoading(false);
        showTransferError(app.dialogs, this, result.failure);
        co_return;
    }
    m_shift = result.shift;
    // A closed shift has no id to remember.
    m_shiftId = m_shift.isOpen() ? m_shift.id : QString();
    setLoading(false);
}

QCoro::Task<> ShiftActivityState::run(Operation operation) {
    if ((operation == Operation::Deposit && m_depositAmount.isEmpty()) ||
        (operation == Operation::Withdrawal && m_withdrawalAmount.isEmpty()) || m_loading)
        co_return;
    const QPointer<ShiftActivityState> self(this);
    AppContext &app = context();
    setLoading(true);
    if (!co_await checkInternet(app.connectivity)) {
        if (self) {
            setLoading(false);
            oneButtonDialog(app.dialogs, this, noNetworkTitle, QString());
        }
        co_return;
    }
    const bool done = co_await send(operation);
    if (!self)
        co_return;
    setLoading(false);
    if (!done) {
        showFailure();
        co_return;
    }
    app.config.session.setTerminalLabel(m_shiftId);
    close(QVariant::fromValue(NoAnswer{}));
}

QCoro::Task<bool> ShiftActivityState::send(Operation operation) {
    ToviraAPI &api = context().api;
    switch (operation) {
    case Operation::Open:
        return tovira::openShift(api);
    case Operation::Deposit:
        return depositing(api, m_depositAmount);
    case Operation::Withdrawal:
        return withdrawaling(api, m_withdrawalAmount);
    case Operation::Close:
        break;
    }
    return tovira::closeShift(api);
}

// A refusal shows the back office's reason; a request that did not get through asks to try again.
// A refusal without a reason ("null" as the client words it) is still a refusal, told without one.
void ShiftActivityState::showFailure() {
    const QString reason = context().api.err();
    if (!reason.startsWith(refusalPrefix)) {
        oneButtonDialog(context().dialogs, this, failedTitle, failedMessage);
        return;
    }
    const QString told = reason.mid(refusalPrefix.size());
    oneButtonDialog(context().dialogs, this, refusedTitle, told == u"null" ? QString() : told);
}

} // namespace tovira
