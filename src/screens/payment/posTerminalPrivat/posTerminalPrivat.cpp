#include "payment/posTerminalPrivat/posTerminalPrivat.h"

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
#include <algorithm>
#include <utility>

namespace tovira {

Q_LOGGING_CATEGORY(lcPosTerminal, "tovira.posterminal")

namespace {

using paymentTexts::cardMayBeIssuedText;
using paymentTexts::cardNotIssuedText;
using paymentTexts::chargedTitle;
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

// What the terminal's answer to a payment request says, by kind.
struct TerminalVerdict {
    enum class Kind {
        Approved, // the terminal did it: `params` holds the approval
        Refused,  // the terminal said no: nothing moved
        Lost,     // the request went out and its answer never came, or cannot be read: the card may
                  // have been charged all the same
    };
    Kind kind = Kind::Lost;
    QString description;
    QJsonObject params;
    bool shown = true; // `description` is the link's or the terminal's own words for the cashier
};

TerminalVerdict judgeAnswer(const ResolvedAnswer &answer, std::initializer_list<QStringView> methods) {
    const QJsonDocument document = QJsonDocument::fromJson(answer.text.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (!document.isObject() || !error.isBool())
        return {TerminalVerdict::Kind::Lost,
                QStringLiteral("an answer without its \"error\" flag: ") + answer.text,
                {},
                false};
    const QString description = object.value(QStringLiteral("errorDescription")).toString();
    if (error.toBool()) {
        // Silence, a closed connection or an unreadable answer after the request left: lost, not refused.
        const bool lost = mayHaveActed(answer.failure);
        return {lost ? TerminalVerdict::Kind::Lost : TerminalVerdict::Kind::Refused, description, {}, true};
    }
    const QString method = object.value(QStringLiteral("method")).toString();
    if (std::find(methods.begin(), methods.end(), method) == methods.end())
        return {TerminalVerdict::Kind::Lost,
                QStringLiteral("the terminal answered another method: ") + method,
                {},
                false};
    return {TerminalVerdict::Kind::Approved, description, object.value(QStringLiteral("params")).toObject(),
            true};
}

QString refundedNote(const QString &rrn) {
    return QStringLiteral("Повернено на терміналі (RRN %1)").arg(rrn);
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

// The payment entry's acquirer keys as the approval's "params" fill them, in their order.
QList<std::pair<QString, QString>> acquirerOf(const QJsonObject &params) {
    QList<std::pair<QString, QString>> acquirer;
    for (const auto &[entryKey, paramKey] : acquirerFields)
        acquirer.append({QLatin1String(entryKey), memberText(params.value(QLatin1String(paramKey)))});
    return acquirer;
}

QString otherAmountText(const QString &rrn) {
    return QStringLiteral("Картку цього продажу вже оплачено на іншу суму (RRN %1), а чек не видано. "
                          "Видайте чек або поверніть оплату на екрані «Незавершені оплати».")
        .arg(rrn);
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
    if (!m_context.cardLedger || !m_context.saleJournal) {
        say(transferTitle(), noRequestJournalText());
        co_return std::nullopt;
    }
    const QString saleId = ensureSaleId(sale);
    const std::optional<CardAttempt> open = m_context.cardLedger->approvedWithoutCheck(saleId);
    if (open) {
        // Approved before, and its sale failed: submitted again with that approval, never charged twice.
        if (cardCents(sale, PosTerminalPrivat::moduleName()) != open->cents) {
            say(chargedTitle(), otherAmountText(open->reference));
            co_return std::nullopt;
        }
        qCInfo(lcPosTerminal).noquote()
            << "card already charged, rrn" << open->reference << "- submitting again";
        CardAttempt taken = *open;
        taken.sale = sale; // as the cashier made it now: the same card for the same amount
        co_return co_await submitCharged(taken);
    }
    std::optional<CardAttempt> charge = co_await chargeCard(std::move(sale));
    if (!charge)
        co_return std::nullopt;
    co_return co_await submitCharged(*charge);
}

QCoro::Task<std::optional<CardAttempt>> PosTerminalPrivat::chargeCard(SaleMap sale) {
    const auto terminal = posTerminalPrivatSettings(m_context.config.catalogue, m_context.settings);
    if (!terminal) {
        failExchange(noCardTypeError());
        co_return std::nullopt;
    }
    qCInfo(lcPosTerminal).noquote() << "Налаштування терміналу:" << terminal->ip << terminal->port;
    const std::optional<qint64> amount = cardCents(sale, PosTerminalPrivat::moduleName());
    if (!amount) {
        failExchange(noAmountError());
        co_return std::nullopt;
    }
    const QPointer<PosTerminalPrivat> self(this);
    // No temporaries in a condition that awaits: g++ 12 fails to compile them.
    const bool unanswered = m_context.cardLedger->unansweredFor(sale.value(saleKeys::saleId()));
    if (unanswered && !co_await twoButtonDialog(m_context.dialogs, this, unansweredTitle(), unansweredText()))
        co_return std::nullopt;
    const std::optional<CardAttempt> attempt = journalRequest(sale, *amount);
    if (!self || !attempt)
        co_return std::nullopt;
    const bool refund = isRefundSale(sale);
    boost::json::object request = cardRequest(refund, *amount, m_context.config.sale.refundFromRnn());
    const std::optional<ResolvedAnswer> answer = co_await askTerminal(*terminal, std::move(request));
    // No answer at all (this object or its link went first): the request stays open in the ledger.
    if (!self || !answer)
        co_return std::nullopt;
    co_return takeAnswer(*answer, *attempt);
}

// The card request is written to the ledger before it leaves: an answer that never comes leaves it
// there, so a card the terminal charged all the same is never without a trace.
std::optional<CardAttempt> PosTerminalPrivat::journalRequest(const SaleMap &sale, qint64 cents) {
    const CardRequest request{.saleId = sale.value(saleKeys::saleId()),
                              .module = moduleName(),
                              .cents = cents,
                              .isRefund = isRefundSale(sale),
                              .reference = QString(),
                              .cashier = m_context.config.session.cashierName(),
                              .sale = sale};
    const std::optional<CardAttempt> attempt = m_context.cardLedger->request(request);
    if (!attempt)
        say(transferTitle(), noRequestJournalText());
    return attempt;
}

QCoro::Task<std::optional<ResolvedAnswer>> PosTerminalPrivat::askTerminal(const PosTerminalSettings &terminal,
                                                                          boost::json::object request) {
    // A link of its own for each payment, closed as soon as its answer is in.
    m_paymentLink = std::make_unique<TerminalClient>(terminal.ip, terminal.port, m_limits);
    const QPointer<TerminalClient> link(m_paymentLink.get());
    ResolvedAnswer answer =
        co_await link->exchangeJson(std::move(request), TerminalClient::AfterAnswer::Close);
    if (!link) // replaced meanwhile: another payment took over
        co_return std::nullopt;
    co_return answer;
}

std::optional<CardAttempt> PosTerminalPrivat::takeAnswer(const ResolvedAnswer &answer, CardAttempt request) {
    CardLedger &ledger = *m_context.cardLedger;
    const TerminalVerdict verdict = judgeAnswer(answer, {u"Purchase", u"Refund"});
    switch (verdict.kind) {
    case TerminalVerdict::Kind::Refused:
        ledger.decline(request.id, terminalTitle() + QStringLiteral(": ") + verdict.description);
        say(terminalTitle(), verdict.description);
        return std::nullopt;
    case TerminalVerdict::Kind::Lost:
        ledger.markUnanswered(request.id, verdict.description);
        if (verdict.shown)
            say(terminalTitle(), verdict.description);
        else
            failExchange(verdict.description);
        return std::nullopt;
    case TerminalVerdict::Kind::Approved:
        break;
    }
    const QList<std::pair<QString, QString>> acquirer = acquirerOf(verdict.params);
    const QString rrn = memberText(verdict.params.value(QStringLiteral("rrn")));
    qCInfo(lcPosTerminal).noquote() << "card charged, rrn" << rrn;
    // Not recorded: the request stays open in the ledger, so the charge is not lost, only its approval.
    if (!ledger.approve(request.id, rrn, acquirer))
        qCWarning(lcPosTerminal).noquote() << "the charge with rrn" << rrn << "could not be recorded";
    request.state = CardAttempt::State::Approved;
    request.reference = rrn;
    request.acquirer = acquirer;
    return request;
}

QCoro::Task<std::optional<QString>> PosTerminalPrivat::refundApproval(CardAttempt approval) {
    const auto terminal = posTerminalPrivatSettings(m_context.config.catalogue, m_context.settings);
    CardLedger *ledger = m_context.cardLedger;
    if (!terminal || !ledger || !approval.approvedWithoutCheck() || approval.isRefund ||
        approval.reference.isEmpty())
        co_return noDeviceRefund();
    // Money going back is money in flight too: in the ledger before it leaves.
    const CardRequest back{.saleId = approval.saleId,
                           .module = moduleName(),
                           .cents = approval.cents,
                           .isRefund = true,
                           .reference = approval.reference,
                           .cashier = m_context.config.session.cashierName(),
                           .sale = approval.sale};
    const std::optional<CardAttempt> request = ledger->request(back);
    if (!request)
        co_return noRequestJournalText();
    const QPointer<PosTerminalPrivat> self(this);
    const std::optional<ResolvedAnswer> answer =
        co_await askTerminal(*terminal, cardRequest(true, approval.cents, approval.reference));
    if (!self || !answer)
        co_return terminal::closedText();
    const TerminalVerdict verdict = judgeAnswer(*answer, {u"Refund"});
    switch (verdict.kind) {
    case TerminalVerdict::Kind::Approved:
        ledger->markRefunded(request->id, refundedNote(approval.reference));
        ledger->markRefunded(approval.id, refundedNote(approval.reference));
        co_return std::nullopt;
    case TerminalVerdict::Kind::Refused:
        ledger->decline(request->id, verdict.description);
        break;
    case TerminalVerdict::Kind::Lost:
        ledger->markUnanswered(request->id, verdict.description);
        break;
    }
    co_return verdict.description;
}

// The approval by reference (its caller's frame holds it): g++ 12 corrupted a by-value copy of such
// a record in this coroutine's frame.
QCoro::Task<std::optional<Check>> PosTerminalPrivat::submitCharged(const CardAttempt &approval) {
    SaleJournal &journal = *m_context.saleJournal;
    const SaleSubmission result =
        co_await submitWithApproval(m_context.api, journal, *m_context.cardLedger, approval);
    switch (result.outcome) {
    case SaleSubmission::Outcome::Issued:
        co_return result.check;
    case SaleSubmission::Outcome::Refused:
        say(transferTitle(), result.reason);
        co_return std::nullopt;
    case SaleSubmission::Outcome::Unknown:
        break;
    }
    const std::optional<JournalEntry> entry = journal.entry(result.entryId);
    if (!entry || entry->state != JournalEntry::State::Sending) {
        say(mayBeIssuedTitle(), cardMayBeIssuedText(result.reason));
        co_return std::nullopt;
    }
    // The answer was lost: the day's checks tell whether it was issued.
    const SaleResolution found = co_await resolveSale(m_context.api, journal, *entry);
    switch (found.outcome) {
    case SaleResolution::Outcome::Found:
        m_context.cardLedger->attachCheck(approval.id, found.check->guid);
        co_return found.check;
    case SaleResolution::Outcome::NotFound:
        say(transferTitle(), cardNotIssuedText());
        break;
    case SaleResolution::Outcome::Failed:
        say(mayBeIssuedTitle(), cardMayBeIssuedText(found.reason));
        break;
    }
    co_return std::nullopt;
}

void PosTerminalPrivat::failExchange(const QString &error) {
    qCWarning(lcPosTerminal).noquote() << "❌ Помилка при роботі з терміналом:" << error;
    say(QStringLiteral("Помилка"), QStringLiteral("Помилка зв'язку з терміналом"));
}

void PosTerminalPrivat::say(const QString &title, const QString &message) {
    oneButtonDialog(m_context.dialogs, this, title, message);
}

} // namespace tovira
