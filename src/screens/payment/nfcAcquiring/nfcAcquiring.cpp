#include "payment/nfcAcquiring/nfcAcquiring.h"

#include "acquiring/appResult.h"
#include "api/toviraApi.h"
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "config/config.h"
#include "payment/paymentTexts.h"
#include "platform/preferences.h"
#include "platform/terminalAppChannel.h"
#include "sales/acquiringOperations.h"
#include "sales/cardLedger.h"
#include "sales/saleJournal.h"
#include "sales/saleSubmission.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcNfc, "tovira.nfc")

namespace tovira {

namespace {

using paymentTexts::networkTitle;

// Out of the coroutines below: g++ 12 rejects QStringLiteral inside a coroutine body.
QString requestTitle() {
    return QStringLiteral("Помилка запита");
}
QString requestText() {
    return QStringLiteral("При формуванні запиту до терміналу виникла помилка");
}
QString platformTitle() {
    return QStringLiteral("Помилка платформи");
}
QString bindTitle() {
    return QStringLiteral("Помилка передачі даних bind.");
}
QString checkTitle() {
    return QStringLiteral("Помилка передачі даних.");
}
QString silentAppTitle() {
    return QStringLiteral("Застосунок оплати не відповів");
}
QString silentAppText() {
    return QStringLiteral("Застосунок еквайрингу не повідомив результат, і банк оплату цього чека не "
                          "підтвердив. Натисніть «Сплатити», щоб почати оплату знову.");
}
QString anotherSalesCheckText() {
    return QStringLiteral("Сервер відповів чеком іншого продажу. Натисніть «Сплатити», щоб отримати чек "
                          "цієї оплати: картку не буде оплачено вдруге.");
}
QString startUnknownText(const QString &why) {
    return QStringLiteral("%1: застосунок оплати міг запуститися і взяти картку. Дочекайтеся результату "
                          "або натисніть «Сплатити»: спершу буде перевірено, чи оплату проведено.")
        .arg(why);
}
QString strayResultNote(const QString &method) {
    return QStringLiteral("Застосунок повідомив результат (%1), якого жодна оплата не чекала").arg(method);
}
QString noStoreText() {
    return QStringLiteral("Сховище налаштувань пристрою недоступне");
}
QString noLedgerText() {
    return QStringLiteral("Журнал продажів каси недоступний: картку не оплачено.");
}
// The payment result each app calls back with, and back.
QString resultMethodOf(const QString &module) {
    return module == NfcAcquiring::privatModule ? QString(terminalApp::terminalActivityResult)
                                                : QString(terminalApp::paymentTapXPhoneResult);
}
QString moduleOfResult(const QString &method) {
    if (method == terminalApp::terminalActivityResult)
        return NfcAcquiring::privatModule;
    if (method == terminalApp::paymentTapXPhoneResult)
        return NfcAcquiring::monoModule;
    return {};
}

// The invoice as the ledger names it: a digest of its payment token, which is a secret itself.
QString invoiceMark(const QString &token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}
QString deviceIdKey() {
    return QStringLiteral("tapXPhoneDeviceId");
}

QString issuedTitle() {
    return QStringLiteral("Чек видано");
}

QString issuedText(const SaleMap &sale, const Check &check) {
    const QString number = check.ordertaxnum.isEmpty() ? check.guid : check.ordertaxnum;
    return QStringLiteral("Оплату карткою на %1 грн за попередній продаж проведено: чек %2.")
        .arg(sale.value(QStringLiteral("total")), number);
}

} // namespace

NfcAcquiring::NfcAcquiring(AppContext &context, TerminalAppChannel &channel, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_channel(channel) {
    connect(&channel, &TerminalAppChannel::hostCalled, this,
            [this](const QString &method, const QString &argument, const QString &invoice) {
                handleHostCall(method, argument, invoice);
            });
    // Any change of the cart once the card is on its way means the cashier went on to another sale.
    connect(&context.config.sale, &SaleInProgress::changed, this, [this] {
        if (m_flight)
            m_flight->saleMovedOn = true;
    });
}

QCoro::Task<NfcAcquiring::CheckAnswer> NfcAcquiring::askForCheck(ToviraAPI &api, QString module,
                                                                 QString token) {
    std::optional<Check> check;
    if (module == privatModule)
        check = co_await getTerminalResponse(api, std::move(token));
    else
        check = co_await getMonoTerminalResponse(api, std::move(token));
    // Read at once: the client's last error is the latest request's.
    const QString reason = check ? QString() : api.err();
    co_return CheckAnswer{std::move(check), reason};
}

bool NfcAcquiring::takes(const QString &module) const {
    return module == privatModule || module == monoModule;
}

NfcAcquiring::Flight *NfcAcquiring::flight(quint64 serial) {
    return m_flight && m_flight->serial == serial ? &*m_flight : nullptr;
}

QObject *NfcAcquiring::dialogContext() const {
    return m_flight ? m_flight->screen.data() : nullptr;
}

void NfcAcquiring::endFlight() {
    m_flight.reset();
}

void NfcAcquiring::fail(const QString &title, const QString &text, bool nothingPaid) {
    oneButtonDialog(m_context.dialogs, dialogContext(), title, text);
    const QString why = title + QStringLiteral(": ") + text;
    if (m_flight && nothingPaid && !m_flight->entryId.isEmpty() && m_context.saleJournal)
        m_context.saleJournal->markRefused(m_flight->entryId, why);
    if (m_flight && !m_flight->attemptId.isEmpty() && m_context.cardLedger) {
        if (nothingPaid)
            m_context.cardLedger->decline(m_flight->attemptId, why);
        else
            m_context.cardLedger->markUnanswered(m_flight->attemptId, why);
    }
    endFlight();
}

// The card request goes into the ledger before the app may take the card; without it the app is
// not started.
bool NfcAcquiring::recordRequest(Flight &current) {
    if (!current.attemptId.isEmpty())
        return true;
    const CardRequest request{.saleId = ensureSaleId(current.sale),
                              .module = current.module,
                              .cents = cardCents(current.sale, current.module).value_or(0),
                              .isRefund = current.sale.value(QStringLiteral("is_refund")) == u"true",
                              .reference = current.invoice,
                              .cashier = m_context.config.session.cashierName(),
                              .sale = current.sale};
    const std::optional<CardAttempt> attempt =
        m_context.cardLedger ? m_context.cardLedger->request(request) : std::nullopt;
    if (attempt)
        current.attemptId = attempt->id;
    return attempt.has_value();
}

void NfcAcquiring::recordPaid(const Flight &done, const QString &checkGuid) {
    if (done.attemptId.isEmpty() || !m_context.cardLedger)
        return;
    m_context.cardLedger->approve(done.attemptId, QString(), {});
    if (!checkGuid.isEmpty())
        m_context.cardLedger->attachCheck(done.attemptId, checkGuid);
}

QCoro::Task<std::optional<Check>> NfcAcquiring::pay(QString module, SaleMap sale) {
    const QPointer<QObject> screen = std::exchange(m_nextScreen, QPointer<QObject>());
    if (m_flight && m_flight->stage == Stage::Settling)
        co_return std::nullopt; // its device is being bound or its check fetched
    if (m_flight && m_flight->stage == Stage::CheckOwed && !m_flight->saleMovedOn) {
        // The card of this sale is paid: its check first, never a second payment.
        m_flight->screen = screen;
        co_await fetchCheck(m_flight->serial);
        co_return std::nullopt;
    }
    if (m_flight && m_flight->stage == Stage::AwaitingPayment && !m_flight->saleMovedOn) {
        // Pressed again while the app has said nothing: whether the card was paid is the back
        // office's word, asked before a second invoice could take the card again.
        m_flight->screen = screen;
        co_await unreadablePayment(m_flight->serial, silentAppTitle(), silentAppText());
        co_return std::nullopt;
    }
    m_flight.emplace();
    m_flight->serial = ++m_lastSerial;
    m_flight->module = module;
    m_flight->sale = std::move(sale);
    m_flight->screen = screen;
    if (module == privatModule)
        co_await startTerminalApp(m_lastSerial);
    else
        co_await startTapXPhoneApp(m_lastSerial, std::nullopt);
    co_return std::nullopt;
}

QCoro::Task<bool> NfcAcquiring::networkUp(quint64 serial) {
    const QPointer<NfcAcquiring> self(this);
    const bool up = co_await checkInternet(m_context.connectivity);
    if (!self || !flight(serial))
        co_return false;
    if (!up)
        fail(networkTitle(), QString(), true);
    co_return up;
}

QCoro::Task<bool> NfcAcquiring::tokenIssued(quint64 serial) {
    const QPointer<NfcAcquiring> self(this);
    const QString module = flight(serial)->module;
    // The request keeps a reference to the map: this frame's own copy, whatever becomes of the flight.
    SaleMap sale = flight(serial)->sale;
    // No co_await inside ?: here: g++ 12 mishandles the temporaries of such a branch.
    std::optional<QString> token;
    if (module == privatModule)
        token = co_await getTerminalToken(m_context.api, sale);
    else
        token = co_await getTapXPhoneToken(m_context.api, sale);
    Flight *current = self ? flight(serial) : nullptr;
    if (!current)
        co_return false;
    if (!token) {
        fail(requestTitle(), requestText(), true);
        co_return false;
    }
    current->sale = sale;
    current->token = *token;
    current->invoice = invoiceMark(*token);
    if (current->entryId.isEmpty() && m_context.saleJournal) {
        const auto entry = m_context.saleJournal->beginAcquiring(current->sale, module);
        if (entry)
            current->entryId = entry->id;
        else
            qCWarning(lcNfc) << "The NFC sale could not be written to the sale journal";
    }
    if (!recordRequest(*current)) {
        fail(requestTitle(), noLedgerText(), true);
        co_return false;
    }
    co_return true;
}

void NfcAcquiring::appStarted(quint64 serial, const ChannelResult &started) {
    Flight *current = flight(serial);
    if (!current || started.ok())
        return;
    if (!started.mayHaveStarted() || current->stage == Stage::CheckingDevice) {
        fail(platformTitle(), started.message(), true); // no app took a card
        return;
    }
    // The app may be taking the card: its outcome is still awaited, and the next press asks the
    // back office before anything else.
    if (!current->attemptId.isEmpty() && m_context.cardLedger)
        m_context.cardLedger->markUnanswered(current->attemptId, started.message());
    oneButtonDialog(m_context.dialogs, dialogContext(), silentAppTitle(),
                    startUnknownText(started.message()));
}

QCoro::Task<> NfcAcquiring::startTerminalApp(quint64 serial) {
    const QPointer<NfcAcquiring> self(this);
    if (!co_await networkUp(serial) || !co_await tokenIssued(serial))
        co_return;
    // Awaited before the call: the app may answer before the host's word that it took the call.
    flight(serial)->stage = Stage::AwaitingPayment;
    const ChannelResult started =
        co_await m_channel.startTerminalApp(flight(serial)->token, flight(serial)->invoice);
    if (self)
        appStarted(serial, started);
}

bool NfcAcquiring::deviceBound() const {
    const Preferences *prefs = preferences();
    const std::optional<QString> id = prefs ? prefs->getString(deviceIdKey()) : std::nullopt;
    return id && !id->isEmpty();
}

Preferences *NfcAcquiring::preferences() const {
    return m_context.config.prefs() ? m_context.config.prefs() : m_context.preferences;
}

QCoro::Task<> NfcAcquiring::startTapXPhoneApp(quint64 serial, std::optional<QString> connectionToken) {
    const QPointer<NfcAcquiring> self(this);
    if (!co_await networkUp(serial))
        co_return;
    if (!deviceBound()) {
        flight(serial)->stage = Stage::CheckingDevice;
        const ChannelResult checking = co_await m_channel.checkTapXPhoneApp(connectionToken);
        if (self)
            appStarted(serial, checking);
        co_return;
    }
    if (!co_await tokenIssued(serial))
        co_return;
    flight(serial)->stage = Stage::AwaitingPayment;
    const ChannelResult started =
        co_await m_channel.startTapXPhoneApp(flight(serial)->token, connectionToken, flight(serial)->invoice);
    if (self)
        appStarted(serial, started);
}

bool NfcAcquiring::awaits(const QString &method, const QString &invoice) const {
    if (!m_flight)
        return false;
    const bool privat = m_flight->module == privatModule;
    switch (m_flight->stage) {
    case Stage::CheckingDevice: // before any invoice: the device is checked
        return !privat && method == terminalApp::checkTapXPhoneResult;
    case Stage::AwaitingPayment:
    case Stage::CheckOwed: // the app's word again: the check is asked for again
        return invoice == m_flight->invoice && method == resultMethodOf(m_flight->module);
    default:
        return false;
    }
}

// An app's outcome no payment in flight waits for. Written on its invoice's card request when the
// ledger knows the invoice; otherwise kept as a request of its own when it may mean a card was paid.
void NfcAcquiring::keepStrayResult(const QString &method, const QString &invoice, const AppOutcome &outcome) {
    const QString module = moduleOfResult(method);
    CardLedger *ledger = m_context.cardLedger;
    const bool nothingPaid = outcome.kind == AppOutcome::Kind::Refused;
    std::optional<CardAttempt> attempt =
        ledger && !invoice.isEmpty() ? ledger->openByReference(module, invoice) : std::nullopt;
    if (attempt && m_flight && attempt->id == m_flight->attemptId)
        return; // the payment in flight's own, out of turn: its flow settles it
    const QString note = strayResultNote(method);
    if (attempt && nothingPaid && attempt->state != CardAttempt::State::Approved)
        ledger->decline(attempt->id, note + QStringLiteral(": ") + outcome.text);
    else if (attempt && !nothingPaid)
        ledger->markUnanswered(attempt->id, note);
    else if (!attempt && !nothingPaid && ledger) {
        // An id of its own: no sale of this till is known to it, and none may ever take it.
        const std::optional<CardAttempt> kept =
            ledger->request(CardRequest{.saleId = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        .module = module,
                                        .cents = 0,
                                        .isRefund = false,
                                        .reference = invoice,
                                        .cashier = QString(),
                                        .sale = {}});
        if (kept)
            ledger->markUnanswered(kept->id, note);
    }
}

QCoro::Task<> NfcAcquiring::handleHostCall(QString method, QString argument, QString invoice) {
    const QPointer<NfcAcquiring> self(this);
    if (!awaits(method, invoice)) {
        qCWarning(lcNfc).noquote() << "A call from the acquiring host that no payment waits for:" << method
                                   << (invoice.isEmpty() ? QStringLiteral("(no invoice)") : invoice);
        if (!moduleOfResult(method).isEmpty())
            if (const std::optional<AppOutcome> outcome = readAppResult(method, argument))
                keepStrayResult(method, invoice, *outcome);
        emit hostCallHandled(method);
        co_return;
    }
    const quint64 serial = m_flight->serial;
    // awaits() knows only the result calls, which always read as an outcome.
    const std::optional<AppOutcome> outcome = readAppResult(method, argument);
    if (outcome)
        co_await actOn(serial, *outcome);
    if (self)
        emit hostCallHandled(method);
}

QCoro::Task<> NfcAcquiring::actOn(quint64 serial, AppOutcome outcome) {
    switch (outcome.kind) {
    case AppOutcome::Kind::Paid:
        co_await fetchCheck(serial);
        break;
    case AppOutcome::Kind::BindDevice:
        co_await bindDevice(serial, outcome.deviceId);
        break;
    case AppOutcome::Kind::Unreadable:
        co_await unreadablePayment(serial, outcome.title, outcome.text);
        break;
    case AppOutcome::Kind::Refused:
        fail(outcome.title, outcome.text, true);
        break;
    }
}

QCoro::Task<> NfcAcquiring::unreadablePayment(quint64 serial, QString title, QString text) {
    // The app's word is lost, not necessarily the payment: the back office knows whether the card
    // was paid, and then the check is issued as for a payment reported paid.
    const QPointer<NfcAcquiring> self(this);
    Flight *current = flight(serial);
    current->stage = Stage::Settling;
    const CheckAnswer answer = co_await askForCheck(m_context.api, current->module, current->token);
    if (!self || !(current = flight(serial)))
        co_return;
    if (answer.check)
        handleCheck(serial, answer);
    else
        fail(title, text, false); // whether the card was paid is not known: the entry stays open
}

QCoro::Task<> NfcAcquiring::fetchCheck(quint64 serial) {
    const QPointer<NfcAcquiring> self(this);
    Flight *current = flight(serial);
    current->stage = Stage::Settling;
    const CheckAnswer answer = co_await askForCheck(m_context.api, current->module, current->token);
    if (self && flight(serial))
        handleCheck(serial, answer);
}

QCoro::Task<> NfcAcquiring::bindDevice(quint64 serial, QString merchantDeviceId) {
    const QPointer<NfcAcquiring> self(this);
    flight(serial)->stage = Stage::Settling;
    Preferences *prefs = preferences();
    if (!prefs) {
        // Bound or not, the device would be asked to check again and again.
        fail(bindTitle(), noStoreText(), true);
        co_return;
    }
    const std::optional<QString> connectionToken =
        co_await bindMerchantDeviceId(m_context.api, *prefs, std::move(merchantDeviceId));
    const QString reason = m_context.api.err();
    if (!self || !flight(serial))
        co_return;
    if (!connectionToken) {
        fail(bindTitle(), reason, true);
        co_return;
    }
    // The connection token is a secret: only that it came.
    qCInfo(lcNfc) << "TapXPhone device bound; a connection token came back";
    co_await startTapXPhoneApp(serial, *connectionToken);
}

bool NfcAcquiring::anotherSalesCheck(const Check &check) const {
    return m_context.saleJournal && m_context.saleJournal->issuedGuids().contains(check.guid);
}

void NfcAcquiring::handleCheck(quint64 serial, const CheckAnswer &answer) {
    Flight &current = *flight(serial);
    // A stale or duplicated answer brings a check the journal knows as another sale's: this sale's
    // check is still owed.
    const bool stale = answer.check && anotherSalesCheck(*answer.check);
    if (!answer.check || stale) {
        current.stage = Stage::CheckOwed;
        // Paid (or maybe paid) and no check yet: open in the ledger until one comes.
        if (!current.attemptId.isEmpty() && m_context.cardLedger)
            m_context.cardLedger->markUnanswered(current.attemptId, answer.reason);
        oneButtonDialog(m_context.dialogs, dialogContext(), checkTitle(),
                        stale ? anotherSalesCheckText() : answer.reason);
        return;
    }
    if (!current.entryId.isEmpty() && m_context.saleJournal)
        m_context.saleJournal->markIssued(current.entryId, answer.check->guid, answer.check->ordertaxnum);
    recordPaid(current, answer.check->guid);
    const Flight done = std::move(current);
    endFlight();
    presentCheck(done, *answer.check);
}

void NfcAcquiring::presentCheck(const Flight &done, const Check &check) {
    const auto *screen = qobject_cast<const ScreenState *>(done.screen.data());
    if (screen && !screen->closed()) {
        m_context.config.clearCart();
        replaceScreen<ScreenId::Complete>(m_context.navigator, CompleteArgs{done.sale, check});
    } else if (!done.saleMovedOn) {
        // The cashier left the payment screen, but the sale is still the one paid.
        m_context.config.clearCart();
        openScreen<ScreenId::Complete>(m_context.navigator, CompleteArgs{done.sale, check});
    } else {
        oneButtonDialog(m_context.dialogs, nullptr, issuedTitle(), issuedText(done.sale, check));
    }
}

} // namespace tovira
