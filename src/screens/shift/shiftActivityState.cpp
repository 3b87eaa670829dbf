/*
 * Shows the working shift and runs its operations against the back office. run is the common
 * entry: it takes the loading flag, checks the network, and passes deposits and withdrawals to
 * moveCash, opening and closing to changeShift. The flag keeps a second operation or a report
 * print out while one is under way, so a path that ends must release it. moveCash settles open
 * journal entries before it sends anything new, and changeShift hands an accepted close to printZ
 * when there is a receipt printer. Success ends in succeed, which closes the screen; other
 * outcomes are told in a dialog and leave it open.
 */
#include "shift/shiftActivityState.h"

#include "api/toviraApi.h"
#include "common/appContext.h"
#include "common/saleSeams.h"
#include "common/transferError.h"
#include "config/config.h"
#include "platform/dialogs.h"
#include "sales/cashJournal.h"
#include "sales/salesOperations.h"
#include "text/numberText.h"
#include "utils/decimalTextInputFormatter.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

namespace tovira {

namespace {

const QString noNetworkTitle = QStringLiteral("Помилка мережі");

// Whatever is not a withdrawal counts as a deposit, so this may be asked only for operations that
// movesCash accepts.
CashEntry::Kind kindOf(ShiftActivityState::Operation operation) {
    return operation == ShiftActivityState::Operation::Withdrawal ? CashEntry::Kind::Withdrawal
                                                                  : CashEntry::Kind::Deposit;
}

// The operation and its amount as the cashier is told about them: "Видача готівки 120.50".
QString operationText(CashEntry::Kind kind, qint64 cents) {
    const QString name = kind == CashEntry::Kind::Withdrawal ? QStringLiteral("Видача готівки")
                                                             : QStringLiteral("Внесення готівки");
    return name + u' ' + num::centsText(cents);
}

QString wrongAmount(const QString &amount) {
    return QStringLiteral("Невірна сума «%1».").arg(amount);
}

QString noJournal(const QString &what) {
    return what + QStringLiteral(": журнал готівки каси недоступний, операцію не надіслано.");
}

QString unreadableTotals(const QString &what) {
    return what + QStringLiteral(": підсумки зміни не читаються, тож результат операції не можна було б"
                                 " перевірити. Операцію не надіслано.");
}

QString lostAnswer(const QString &what) {
    return what + QStringLiteral(": відповіді не отримано. Операцію могло бути проведено; перед наступною"
                                 " спробою її буде перевірено за підсумками зміни.");
}

QString madeAlready(const QString &what) {
    return what + QStringLiteral(": операцію проведено, вона є в підсумках зміни. Вдруге не надіслано.");
}

QString reportNotPrinted(const QString &report, const QString &reason) {
    // Both texts go into one arg call: a "%1" or "%2" inside the printer's reason is then not
    // taken for a placeholder, as it could be with chained calls.
    return QStringLiteral("%1 не надруковано: %2").arg(report, reason);
}

QString zNotPrinted(const QString &reason) {
    return QStringLiteral("Зміну закрито. ") + reportNotPrinted(QStringLiteral("Z-звіт"), reason);
}

QString xNotPrinted(const QString &reason) {
    return reportNotPrinted(QStringLiteral("X-звіт"), reason);
}

QString noOpenShift() {
    return QStringLiteral("Зміну закрито: X-звіт друкують лише для відкритої зміни.");
}

QString drawerNotOpened(const QString &reason) {
    return QStringLiteral("Скриньку не відкрито: ") + reason;
}

QString stillUnknown(const QString &what) {
    return what + QStringLiteral(": за підсумками зміни не вдалося перевірити, чи операцію проведено."
                                 " Вдруге не надіслано; спробуйте пізніше.");
}

} // namespace

ShiftActivityState::ShiftActivityState(AppContext &context)
    : ScreenState(context) {}

bool ShiftActivityState::printsReports() const {
    return context().receipt != nullptr;
}

bool ShiftActivityState::hasDrawer() const {
    // The printer pointer is tested first because it is null when no receipt printer is set up.
    return context().receipt && context().receipt->hasDrawer();
}

QString ShiftActivityState::title() const {
    return isOpen() ? QStringLiteral("Зміна відкрита") : QStringLiteral("Зміна закрита");
}

QString ShiftActivityState::shown(const QString &value) {
    // Only the null text is replaced; another value, even an empty one, is shown as it is.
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
    // Sent even when the filter kept the old amount, so that a bound field reads the stored text
    // back in place of the refused edit.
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

bool ShiftActivityState::movesCash(Operation operation) {
    return operation == Operation::Deposit || operation == Operation::Withdrawal;
}

QString &ShiftActivityState::amountField(Operation operation) {
    // Returns a reference so that settleOpen can clear the field through it. Open and Close would
    // get the deposit field, hence the movesCash test before the call in run.
    return operation == Operation::Withdrawal ? m_withdrawalAmount : m_depositAmount;
}

QCoro::Task<> ShiftActivityState::run(Operation operation) {
    if ((movesCash(operation) && amountField(operation).isEmpty()) || m_loading)
        co_return;
    // The pointer turns null if the screen is destroyed while this coroutine waits; it is tested
    // after the network check, before members are used again.
    const QPointer<ShiftActivityState> self(this);
    AppContext &app = context();
    // Set before the first wait: a second tap during the network check finds m_loading true and is
    // dropped.
    setLoading(true);
    if (!co_await checkInternet(app.connectivity)) {
        if (self) {
            setLoading(false);
            oneButtonDialog(app.dialogs, this, noNetworkTitle, QString());
        }
        co_return;
    }
    if (!self)
        co_return;
    if (movesCash(operation))
        co_await moveCash(operation);
    else
        co_await changeShift(operation);
}

QCoro::Task<> ShiftActivityState::changeShift(Operation operation) {
    const QPointer<ShiftActivityState> self(this);
    ToviraAPI &api = context().api;
    const bool closing = operation == Operation::Close;
    const bool zOnPaper = closing && printsReports();
    Shift before = m_shift;
    // Read before the close is sent, since the report needs the figures of the shift while it was
    // still open. Without a printer this extra request is not made.
    if (zOnPaper)
        before = co_await shiftBeforeClose();
    // If the screen went away during that read, the close is not sent.
    if (!self)
        co_return;
    // No co_await inside ?: here: g++ 12 destroys the temporaries of such a branch twice.
    ShiftChange change;
    if (closing)
        change = co_await tovira::closeShift(api);
    else
        change = co_await tovira::openShift(api);
    if (!self)
        co_return;
    // Must come before printZ, which returns at once while m_loading is true.
    setLoading(false);
    switch (change.outcome) {
    case ShiftChange::Outcome::Accepted:
        if (!zOnPaper) {
            succeed();
            break;
        }
        // Stored in the member before printing, because printZ takes the report from there, both
        // now and when the cashier asks for it again.
        m_zReport = closingReport(change.shift, before, QDateTime::currentDateTime());
        co_await printZ();
        break;
    case ShiftChange::Outcome::Refused:
        showRefusal(QString(), change.reason);
        break;
    case ShiftChange::Outcome::Unknown:
        tell(failedTitle, failedMessage);
        break;
    }
}

QCoro::Task<Shift> ShiftActivityState::shiftBeforeClose() {
    // Copied before the wait, so nothing after it touches the screen, which may be gone by then.
    // The fresh reading is used only if it says the shift is open; a failed or closed one gives
    // this copy.
    const Shift loaded = m_shift;
    const ShiftResult read = co_await getShift(context().api);
    co_return read.state == ShiftResult::State::Open ? read.shift : loaded;
}

QCoro::Task<> ShiftActivityState::printZ() {
    if (!m_zReport || !printsReports() || m_loading)
        co_return;
    const QPointer<ShiftActivityState> self(this);
    setLoading(true);
    const PrintResult printed = co_await context().receipt->printShiftReport(*m_zReport);
    if (!self)
        co_return;
    setLoading(false);
    if (printed.ok()) {
        // Dropped only once it has printed; after a failed print it stays, which keeps
        // reprintOffered true.
        m_zReport.reset();
        succeed();
        co_return;
    }
    // The shift is closed whatever the paper says: the screen shows it closed and offers the report again.
    m_shift = Shift();
    // setLoading has already signalled, but before m_shift was reset, so the view needs another
    // signal to show the shift as closed.
    emit changed();
    tell(printerTitle, zNotPrinted(printed.reason()));
}

QCoro::Task<> ShiftActivityState::printX() {
    if (!printsReports() || m_loading)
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
    const ShiftResult read = co_await getShift(app.api);
    if (!self)
        co_return;
    if (read.failed()) {
        setLoading(false);
        showTransferError(app.dialogs, this, read.failure);
        co_return;
    }
    // The figures just read go on the screen before they go on paper, so both show the same shift.
    // Unlike the Z report, a printed X report leaves the screen open.
    showShift(read);
    if (!read.shift.isOpen()) {
        setLoading(false);
        tell(printerTitle, noOpenShift());
        co_return;
    }
    const ShiftReport report{ShiftReport::Kind::X, read.shift, QDateTime::currentDateTime()};
    const PrintResult printed = co_await app.receipt->printShiftReport(report);
    if (!self)
        co_return;
    setLoading(false);
    if (!printed.ok())
        tell(printerTitle, xNotPrinted(printed.reason()));
}

// Does not use the loading flag, so the drawer can be opened during a load or an operation.
// Success is silent.
QCoro::Task<> ShiftActivityState::kickDrawer() {
    if (!hasDrawer())
        co_return;
    const QPointer<ShiftActivityState> self(this);
    const PrintResult kicked = co_await context().receipt->openDrawer();
    if (self && !kicked.ok())
        tell(printerTitle, drawerNotOpened(kicked.reason()));
}

QCoro::Task<> ShiftActivityState::moveCash(Operation operation) {
    const QPointer<ShiftActivityState> self(this);
    AppContext &app = context();
    const CashEntry::Kind kind = kindOf(operation);
    // A copy, not a reference: the field can be edited or cleared during the waits below, and the
    // amount sent must be the one checked here.
    const QString amount = amountField(operation);
    const std::optional<qint64> cents = num::cents(amount);
    if (!cents) {
        setLoading(false);
        tell(notSentTitle, wrongAmount(amount));
        co_return;
    }
    const QString what = operationText(kind, *cents);
    // No journal means no sending: without an entry, a lost answer could not be settled later.
    if (!app.cashJournal) {
        setLoading(false);
        tell(notSentTitle, noJournal(what));
        co_return;
    }
    // On false, settleOpen has already released the loading flag and told the cashier why, so
    // there is nothing left to do here.
    if (!co_await settleOpen(operation) || !self)
        co_return;
    // Taken after settling, which may have put a newer shift into m_shift. These totals go with
    // the sending as the state before it.
    const std::optional<CashTotals> before = CashTotals::of(m_shift);
    if (!before) {
        setLoading(false);
        tell(notSentTitle, unreadableTotals(what));
        co_return;
    }
    const CashSending sending = co_await sendCash(app.api, *app.cashJournal, kind, amount, *cents, *before);
    if (!self)
        co_return;
    setLoading(false);
    // Tested before the outcome: an operation that did not get into the journal is told as not
    // sent, whatever `change` holds.
    if (!sending.journaled) {
        tell(notSentTitle, noJournal(what));
        co_return;
    }
    switch (sending.change.outcome) {
    case ShiftChange::Outcome::Accepted:
        succeed();
        break;
    case ShiftChange::Outcome::Refused:
        showRefusal(what, sending.change.reason);
        break;
    // The screen and the amount stay. The next tap on the same operation goes through settleOpen
    // first, which looks at the open entries before anything is sent.
    case ShiftChange::Outcome::Unknown:
        tell(unknownTitle, lostAnswer(what));
        break;
    }
}

QCoro::Task<bool> ShiftActivityState::settleOpen(Operation operation) {
    const QPointer<ShiftActivityState> self(this);
    AppContext &app = context();
    const CashEntry::Kind kind = kindOf(operation);
    for (const CashEntry &entry : app.cashJournal->open()) {
        // Only entries of the same kind hold an operation up: an open withdrawal does not delay a
        // deposit.
        if (entry.kind != kind)
            continue;
        const CashSettlement settlement = co_await settleCash(app.api, *app.cashJournal, entry);
        if (!self)
            co_return false;
        showShift(settlement.shift);
        const QString what = operationText(kind, entry.amountCents);
        if (settlement.outcome == CashSettlement::Outcome::Done) {
            // What the field held has been made: a tap more is a new operation, typed anew.
            amountField(operation).clear();
            setLoading(false);
            tell(alreadyDoneTitle, madeAlready(what));
            co_return false;
        }
        // An outcome other than Done or Unknown lets the loop go on to the next entry. The
        // operation may be sent only after all entries of its kind have passed, and the loading
        // flag is still held then.
        if (settlement.outcome == CashSettlement::Outcome::Unknown) {
            setLoading(false);
            tell(unknownTitle, stillUnknown(what));
            co_return false;
        }
    }
    co_return true;
}

// The shift a settlement read becomes the one shown (and the one the next operation is sent against).
void ShiftActivityState::showShift(const ShiftResult &result) {
    // A failed reading leaves the last known shift on the screen.
    if (result.failed())
        return;
    m_shift = result.shift;
    m_shiftId = m_shift.isOpen() ? m_shift.id : QString();
    emit changed();
}

void ShiftActivityState::succeed() {
    // m_shiftId comes from the last shift read and is empty when that one was closed. It is stored
    // before close ends the screen.
    context().config.session.setTerminalLabel(m_shiftId);
    close(QVariant::fromValue(NoAnswer{}));
}

void ShiftActivityState::tell(const QString &title, const QString &message) {
    oneButtonDialog(context().dialogs, this, title, message);
}

// A refusal shows the back office's reason, after the operation and amount it refused when there is one.
void ShiftActivityState::showRefusal(const QString &what, const QString &words) {
    if (what.isEmpty())
        return tell(refusedTitle, words);
    // With "Видача готівки 120.50" and a reason "X" the message is "Видача готівки 120.50: X";
    // without a reason the colon is left out too.
    tell(refusedTitle, words.isEmpty() ? what : what + QStringLiteral(": ") + words);
}

} // namespace tovira
