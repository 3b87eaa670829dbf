#include "payment/posTerminalPrivat.h"

#include "api/toviraApi.h"
#include "common/appContext.h"
#include "config/config.h"
#include "jsonTerminal/terminalAnswer.h"
#include "jsonTerminal/terminalBridge.h"
#include "payment/paymentTexts.h"
#include "sales/saleSubmission.h"
#include "settings/settings.h"
#include "text/numberText.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariant>
#include <utility>

namespace tovira {

Q_LOGGING_CATEGORY(lcPosTerminal, "tovira.posterminal")

namespace {

using paymentTexts::mayBeIssuedTitle;
using paymentTexts::networkTitle;
using paymentTexts::noJournalText;
using paymentTexts::transferTitle;

// Payment entry key, and the member of the approval's "params" it is copied from.
const std::pair<const char *, const char *> acquirerFields[] = {
    {"name", "paymentSystem"},  {"acquirenm", "bankAcquirer"},
    {"acquiretransid", "rrn"},  {"epzdetails", "pan"},
    {"authcd", "approvalCode"}, {"deviceid", "terminalId"},
    {"date", "date"},           {"time", "time"},
};

// Out of the coroutines below: g++ 12 rejects QStringLiteral inside a coroutine body.
QString networkText() {
    return QStringLiteral("Перевірте підключення до інтернету");
}
QString terminalTitle() {
    return QStringLiteral("Термінал");
}
QString mayBeIssuedText(const QString &why) {
    return QStringLiteral("Картку оплачено, але зв'язок із сервером перервався і перевірити чек не вдалося "
                          "(%1). Натисніть «Сплатити», коли зв'язок відновиться: картку не буде "
                          "оплачено вдруге.")
        .arg(why);
}
QString notIssuedText() {
    return QStringLiteral("Картку оплачено, але чек не видано. Натисніть «Сплатити» ще раз: чек буде "
                          "надіслано з цією оплатою, картку не буде оплачено вдруге.");
}

QString noRequestJournalText() {
    return QStringLiteral("Журнал продажів каси недоступний: картку не оплачено.");
}

QString noCardTypeError() {
    return QStringLiteral("no payment type of the module pos_terminal_privat");
}
QString noAmountError() {
    return QStringLiteral("the card payment has no amount");
}

bool isRefundSale(const SaleMap &sale) {
    return sale.value(QStringLiteral("is_refund")) == u"true";
}

QString unansweredTitle() {
    return QStringLiteral("Картку могло бути оплачено");
}
QString unansweredText() {
    return QStringLiteral("Термінал не відповів на попередню оплату цього чека, тож картку могло бути "
                          "оплачено. Перевірте чек або екран термінала. Оплатити карткою ще раз?");
}

// Whether the request went out and its answer never came (silence, a closed connection, an
// unreadable answer): the terminal may have charged the card all the same.
bool answerWasLost(const QJsonObject &object) {
    const QString description = object.value(QStringLiteral("errorDescription")).toString();
    return object.value(QStringLiteral("error")).toBool() && !object.contains(QStringLiteral("params")) &&
           (description == terminal::timeoutText() || description == terminal::closedText() ||
            description.startsWith(terminal::readFailureText(QString())));
}

QJsonArray paymentsOf(const SaleMap &sale) {
    return QJsonDocument::fromJson(sale.value(QStringLiteral("payments")).toUtf8()).array();
}

QString paymentsText(const QJsonArray &payments) {
    return QString::fromUtf8(QJsonDocument(payments).toJson(QJsonDocument::Compact));
}

bool isCardEntry(const QJsonValue &payment) {
    return payment[QStringLiteral("module")].toString() == PosTerminalPrivat::moduleName();
}

// The card amount in cents: the value of the last card entry; nothing when there is none or it is
// not an amount.
std::optional<qint64> cardAmount(const QJsonArray &payments) {
    std::optional<qint64> amount;
    bool found = false;
    for (const QJsonValue payment : payments)
        if (isCardEntry(payment)) {
            found = true;
            amount = num::cents(payment[QStringLiteral("value")].toString());
        }
    return found ? amount : std::nullopt;
}

boost::json::object cardRequest(bool refund, qint64 cents, const QString &refundedRrn) {
    boost::json::object params;
    params["amount"] = num::centsText(cents).toStdString();
    params["discount"] = "0.0";
    if (refund)
        params["rrn"] = refundedRrn.toStdString();
    else
        params["rrn"] = nullptr;
    boost::json::object request;
    request["method"] = refund ? "Refund" : "Purchase";
    request["step"] = 0;
    request["params"] = std::move(params);
    return request;
}

// An approval's member as the check wants it: a text (a number in its own digits, none as "").
QString memberText(const QJsonValue &value) {
    return value.isString() ? value.toString() : value.toVariant().toString();
}

QString withAcquirerKeys(const QJsonArray &payments, const QJsonObject &params) {
    QJsonArray filled;
    for (const QJsonValue payment : payments) {
        QJsonObject entry = payment.toObject();
        if (isCardEntry(payment))
            for (const auto &[entryKey, paramKey] : acquirerFields)
                entry.insert(QLatin1String(entryKey), memberText(params.value(QLatin1String(paramKey))));
        filled.append(entry);
    }
    return paymentsText(filled);
}

} // namespace

std::optional<PosTerminalSettings> posTerminalPrivatSettings(const CatalogueCache &catalogue,
                                                             const Settings &settings) {
    for (const auto &[key, type] : catalogue.paymentTypes()) {
        if (type.size() < 5)
            continue;
        if (type[4] == PosTerminalPrivat::moduleName())
            return PosTerminalSettings{settings.terminalHost, quint16(settings.terminalPort)};
    }
    return std::nullopt;
}

PosTerminalPrivat::PosTerminalPrivat(AppContext &context, TerminalBridge &bridge, TerminalLimits limits)
    : m_context(context)
    , m_bridge(bridge)
    , m_limits(limits) {}

PosTerminalPrivat::~PosTerminalPrivat() = default;

void PosTerminalPrivat::initPosTerminalPrivet() {
    const auto terminal = posTerminalPrivatSettings(m_context.config.catalogue, m_context.settings);
    if (!terminal)
        return;
    // The bridge keeps running across sign-ins and forwards over the newest link from now on.
    m_standing = std::make_unique<TerminalClient>(terminal->ip, terminal->port, m_limits);
    m_standing->startWebSocketServer(m_bridge);
}

QCoro::Task<std::optional<Check>> PosTerminalPrivat::pay(QString module, SaleMap sale) {
    if (!takes(module))
        co_return std::nullopt;
    co_return co_await startPosTerminalPrivat(std::move(sale));
}

QCoro::Task<std::optional<Check>> PosTerminalPrivat::startPosTerminalPrivat(SaleMap sale) {
    if (!co_await checkInternet(m_context.connectivity)) {
        say(networkTitle(), networkText());
        co_return std::nullopt;
    }
    SaleJournal *journal = m_context.saleJournal;
    const std::optional<JournalEntry> open = journal ? journal->openChargeFor(sale) : std::nullopt;
    if (open) {
        // Approved before, and its sale failed: submitted again with that approval.
        qCInfo(lcPosTerminal).noquote() << "card already charged, rrn" << open->rrn << "- submitting again";
        const Charge taken{open->sale, open->rrn, open->id};
        co_return co_await submitCharged(taken);
    }
    std::optional<Charge> charge = co_await chargeCard(std::move(sale));
    if (!charge)
        co_return std::nullopt;
    co_return co_await submitCharged(*charge);
}

QCoro::Task<std::optional<PosTerminalPrivat::Charge>> PosTerminalPrivat::chargeCard(SaleMap sale) {
    const auto terminal = posTerminalPrivatSettings(m_context.config.catalogue, m_context.settings);
    if (!terminal) {
        failExchange(noCardTypeError());
        co_return std::nullopt;
    }
    qCInfo(lcPosTerminal).noquote() << "Налаштування терміналу:" << terminal->ip << terminal->port;
    const std::optional<qint64> amount = cardAmount(paymentsOf(sale));
    if (!amount) {
        failExchange(noAmountError());
        co_return std::nullopt;
    }
    const QPointer<PosTerminalPrivat> self(this);
    if (lastRequestUnanswered(sale) &&
        !co_await twoButtonDialog(m_context.dialogs, this, unansweredTitle(), unansweredText()))
        co_return std::nullopt;
    const std::optional<QString> requestId = journalRequest(sale, *amount);
    if (!self || !requestId)
        co_return std::nullopt;
    const bool refund = isRefundSale(sale);
    boost::json::object request = cardRequest(refund, *amount, m_context.config.sale.refundFromRnn());
    const std::optional<QString> answer = co_await askTerminal(*terminal, std::move(request));
    // No answer at all (this object or its link went first): the request stays in the journal unanswered.
    if (!self || !answer)
        co_return std::nullopt;
    co_return takeAnswer(*answer, std::move(sale), *requestId);
}

// Whether the terminal never answered the last card request, and it was for this very sale: the card
// may have been charged, so the cashier is asked before it is charged again (after a restart too).
bool PosTerminalPrivat::lastRequestUnanswered(const SaleMap &sale) const {
    SaleJournal *journal = m_context.saleJournal;
    const std::optional<JournalEntry> last = journal ? journal->lastCardRequest() : std::nullopt;
    return last && last->state == JournalEntry::State::CardRequested && last->sale == sale;
}

// The card request is journaled before it leaves: an answer that never comes leaves it there, so a
// card the terminal charged all the same is never without a trace.
std::optional<QString> PosTerminalPrivat::journalRequest(const SaleMap &sale, qint64 cardCents) {
    SaleJournal *journal = m_context.saleJournal;
    const std::optional<JournalEntry> entry =
        journal ? journal->beginCardRequest(sale, cardCents) : std::nullopt;
    if (!entry) {
        say(transferTitle(), noRequestJournalText());
        return std::nullopt;
    }
    return entry->id;
}

QCoro::Task<std::optional<QString>> PosTerminalPrivat::askTerminal(const PosTerminalSettings &terminal,
                                                                   boost::json::object request) {
    // A link of its own for each payment, closed as soon as its answer is in.
    m_paymentLink = std::make_unique<TerminalClient>(terminal.ip, terminal.port, m_limits);
    const QPointer<TerminalClient> link(m_paymentLink.get());
    const QString answer =
        co_await link->sendJsonWithResponse(std::move(request), TerminalClient::AfterAnswer::Close);
    if (!link) // replaced meanwhile: another payment took over
        co_return std::nullopt;
    co_return answer;
}

std::optional<PosTerminalPrivat::Charge> PosTerminalPrivat::takeAnswer(const QString &answer, SaleMap sale,
                                                                       const QString &requestId) {
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (!document.isObject() || !error.isBool()) {
        failExchange(QStringLiteral("an answer without its \"error\" flag: ") + answer);
        return std::nullopt;
    }
    if (error.toBool()) {
        const QString description = object.value(QStringLiteral("errorDescription")).toString();
        if (!answerWasLost(object))
            m_context.saleJournal->markRefused(requestId,
                                               terminalTitle() + QStringLiteral(": ") + description);
        say(terminalTitle(), description);
        return std::nullopt;
    }
    const QString method = object.value(QStringLiteral("method")).toString();
    if (method != u"Purchase" && method != u"Refund") {
        qCWarning(lcPosTerminal).noquote() << "terminal answered another method:" << method;
        return std::nullopt;
    }
    const QJsonObject params = object.value(QStringLiteral("params")).toObject();
    sale.insert(QStringLiteral("payments"), withAcquirerKeys(paymentsOf(sale), params));
    return keepCharge(std::move(sale), memberText(params.value(QStringLiteral("rrn"))), requestId);
}

PosTerminalPrivat::Charge PosTerminalPrivat::keepCharge(SaleMap sale, const QString &rrn,
                                                        const QString &requestId) {
    qCInfo(lcPosTerminal).noquote() << "card charged, rrn" << rrn;
    const std::optional<JournalEntry> entry = m_context.saleJournal->recordCharge(requestId, sale, rrn);
    // The request's entry stays as it was: the charge is not lost, only its approval is unrecorded.
    if (!entry)
        qCWarning(lcPosTerminal).noquote() << "the charge with rrn" << rrn << "could not be journaled";
    return Charge{std::move(sale), rrn, entry ? entry->id : QString()};
}

// The charge by reference (its caller's frame holds it): g++ 12 corrupted a by-value copy of it in
// this coroutine's frame.
QCoro::Task<std::optional<Check>> PosTerminalPrivat::submitCharged(const Charge &charge) {
    SaleJournal *journal = m_context.saleJournal;
    if (!journal) {
        say(transferTitle(), noJournalText());
        co_return std::nullopt;
    }
    // A sale with this card whose answer was lost may have been issued: looked up before sending again.
    const QList<JournalEntry> sending = journal->sendingWithCard(charge.rrn);
    for (const JournalEntry &earlier : sending) {
        const SaleResolution found = co_await lookUp(charge, earlier);
        if (found.outcome != SaleResolution::Outcome::NotFound)
            co_return found.check;
    }
    SaleMap sale = charge.sale;
    const SaleSubmission result = co_await submitSale(m_context.api, *journal, sale);
    if (result.outcome == SaleSubmission::Outcome::Issued)
        co_return issued(charge, *result.check);
    if (result.outcome == SaleSubmission::Outcome::Refused) {
        say(transferTitle(), result.reason);
        co_return std::nullopt;
    }
    co_return co_await lookUpLost(charge, result.entryId);
}

QCoro::Task<std::optional<Check>> PosTerminalPrivat::lookUpLost(const Charge &charge,
                                                                const QString &entryId) {
    SaleJournal *journal = m_context.saleJournal;
    const std::optional<JournalEntry> entry = journal->entry(entryId);
    if (!entry) {
        say(mayBeIssuedTitle(), mayBeIssuedText(entryId));
        co_return std::nullopt;
    }
    const SaleResolution found = co_await lookUp(charge, *entry);
    if (found.outcome == SaleResolution::Outcome::NotFound)
        say(transferTitle(), notIssuedText());
    co_return found.check;
}

QCoro::Task<SaleResolution> PosTerminalPrivat::lookUp(const Charge &charge, const JournalEntry &entry) {
    SaleResolution resolution = co_await resolveSale(m_context.api, *m_context.saleJournal, entry);
    if (resolution.outcome == SaleResolution::Outcome::Found)
        resolution.check = issued(charge, std::move(*resolution.check));
    else if (resolution.outcome == SaleResolution::Outcome::Failed)
        say(mayBeIssuedTitle(), mayBeIssuedText(resolution.reason));
    co_return resolution;
}

std::optional<Check> PosTerminalPrivat::issued(const Charge &charge, Check check) {
    if (!charge.entryId.isEmpty() && m_context.saleJournal)
        m_context.saleJournal->markIssued(charge.entryId, check.guid, check.ordertaxnum);
    return check;
}

void PosTerminalPrivat::failExchange(const QString &error) {
    qCWarning(lcPosTerminal).noquote() << "❌ Помилка при роботі з терміналом:" << error;
    say(QStringLiteral("Помилка"), QStringLiteral("Помилка зв'язку з терміналом"));
}

void PosTerminalPrivat::say(const QString &title, const QString &message) {
    oneButtonDialog(m_context.dialogs, this, title, message);
}

} // namespace tovira
