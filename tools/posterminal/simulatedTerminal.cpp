/*
 * Runs the simulated terminal: it accepts TCP connections, cuts their bytes into NUL-ended JSON
 * frames and answers each one. Data goes from accept() through readFrames() to handle(), which
 * sends purchases and refunds to cardRequest() and answers control requests directly. A card
 * request takes the current behaviour, is refused or approved and booked, and is then answered by
 * deliver() after the set delay. Behaviour, ledger and running number are shared by all
 * connections, so a mode set over one connection applies to card requests on another.
 */
#include "posterminal/simulatedTerminal.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace tovira::posterminal {

namespace {

struct Card {
    const char *paymentSystem;
    const char *pan;
};

// The first digit of a pan has to agree with its payment system, because approve() derives the
// system of a refund from that digit.
constexpr Card cards[] = {
    {"VISA", "414949******2318"},
    {"MasterCard", "516874******0452"},
    {"VISA", "404030******7781"},
};

// A missing member and one that is not a string both come back empty, so the callers' own checks
// refuse them alike.
QString textMember(const boost::json::object &object, const char *key) {
    const boost::json::value *value = object.if_contains(key);
    if (!value || !value->is_string())
        return {};
    return QString::fromUtf8(value->get_string().data(), qsizetype(value->get_string().size()));
}

boost::json::object paramsOf(const boost::json::object &request) {
    const boost::json::value *params = request.if_contains("params");
    return params && params->is_object() ? params->get_object() : boost::json::object();
}

// The NUL is left to deliver(). Serialized JSON escapes control characters, so the text itself
// holds no raw NUL that could end the frame early.
QByteArray wire(const boost::json::object &answer) {
    return QByteArray::fromStdString(boost::json::serialize(answer));
}

// The answer in pieces: one ends inside the first letter of more than one byte, and the NUL
// comes alone with white space.
QList<QByteArray> splitAnswer(const QByteArray &json) {
    // Stays 1 when the answer is plain ASCII, so the first piece is then a single byte.
    qsizetype inLetter = 1;
    for (qsizetype i = 0; i < json.size(); ++i)
        if ((uchar(json[i]) & 0xC0) == 0xC0) {
            // Bytes from 0xC0 up open a multi-byte UTF-8 letter, and the piece ends right after
            // that byte. With it at index 40 of 200 bytes, the pieces hold 41, 79 and 80 bytes,
            // then the closing three.
            inLetter = i + 1;
            break;
        }
    const qsizetype middle = (inLetter + json.size()) / 2;
    return {json.first(inLetter), json.mid(inLetter, middle - inLetter), json.mid(middle),
            QByteArray("\r\n\0", 3)};
}

// Twelve digits: the year's last digit, the day of the year, the hour and a running number.
QString nextRrn(qint64 sequence) {
    // With a year ending in 4, day 45, hour 9 and sequence 123 the result is 404509000123. The
    // number wraps after a million.
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("%1%2%3%4")
        .arg(now.date().year() % 10)
        .arg(now.date().dayOfYear(), 3, 10, QLatin1Char('0'))
        .arg(now.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(sequence % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

// m_behaviour is copied from m_options, so m_options has to be declared before it in the class:
// members are initialized in declaration order. The running number starts at a random multiple of
// ten below a million.
SimulatedTerminal::SimulatedTerminal(SimulatorOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_behaviour(m_options.behaviour)
    , m_sequence(QRandomGenerator::global()->bounded(100000) * 10) {
    connect(&m_server, &QTcpServer::newConnection, this, &SimulatedTerminal::accept);
}

SimulatedTerminal::~SimulatedTerminal() {
    // The open connections outlive the members their handlers use (they are the server's children):
    // their handlers are cut before those members go.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

// Returns the port really bound, which matters when 0 was asked for; a result of 0 means that
// listening failed.
quint16 SimulatedTerminal::listen(const QHostAddress &address, quint16 port) {
    return m_server.listen(address, port) ? m_server.serverPort() : 0;
}

void SimulatedTerminal::accept() {
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrames(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_received.remove(socket);
            // The socket is still emitting its signal here, so it is deleted later, from the event
            // loop.
            socket->deleteLater();
        });
    }
}

void SimulatedTerminal::readFrames(QTcpSocket *socket) {
    QByteArray &received = m_received[socket];
    received += socket->readAll();
    // TCP keeps no message borders: one read may bring half a frame or several. Each complete
    // frame is cut off and handled in order, and an unfinished tail stays in the buffer for the
    // next read.
    for (qsizetype end = received.indexOf('\0'); end >= 0; end = received.indexOf('\0')) {
        const QByteArray frame = received.first(end);
        received.remove(0, end + 1);
        handle(socket, frame);
    }
}

void SimulatedTerminal::handle(QTcpSocket *socket, const QByteArray &frame) {
    boost::system::error_code failed;
    // With an error code passed in, malformed JSON is reported instead of thrown. An empty frame
    // fails here too and is answered as an invalid request.
    const boost::json::value request = boost::json::parse(frame.toStdString(), failed);
    if (failed || !request.is_object()) {
        // Mode::Approve here means plain delivery in one write. Control and error answers use it
        // so that a silent or garbage mode cannot swallow them and the mode can still be changed.
        deliver(socket, declinedAnswer(QString(), QStringLiteral("1000"), QStringLiteral("Invalid request")),
                Mode::Approve);
        return;
    }
    const QString method = textMember(request.get_object(), "method");
    const boost::json::object params = paramsOf(request.get_object());
    if (method == QLatin1String("Purchase") || method == QLatin1String("Refund"))
        cardRequest(socket, method, params);
    else if (method == QLatin1String("Simulator.mode"))
        deliver(socket, setBehaviour(params), Mode::Approve);
    else if (method == QLatin1String("Simulator.ledger"))
        deliver(socket, {{"method", "Simulator.ledger"}, {"params", m_ledger.toJson()}, {"error", false}},
                Mode::Approve);
    else
        deliver(socket, declinedAnswer(method, QStringLiteral("1000"), QStringLiteral("Unknown method")),
                Mode::Approve);
}

boost::json::object SimulatedTerminal::setBehaviour(const boost::json::object &params) {
    const std::optional<Mode> mode = modeNamed(textMember(params, "mode"));
    // A missing code falls back to "1001", but one that is present and not a string becomes empty
    // and fails the check below.
    const QString code = params.contains("code") ? textMember(params, "code") : QStringLiteral("1001");
    const boost::json::value *charge = params.if_contains("charge");
    const boost::json::value *times = params.if_contains("times");
    // Everything is checked before m_behaviour is touched, so a refused request leaves the old
    // behaviour in force. times must be a JSON integer: 2 passes, 2.0 does not.
    if (!mode || !isResultCode(code) || (charge && !charge->is_bool()) ||
        (times && (!times->is_int64() || times->get_int64() < 0)))
        return declinedAnswer(
            QStringLiteral("Simulator.mode"), QStringLiteral("1000"),
            QStringLiteral("Expected mode (%1), code NNNN, charge true|false, times N").arg(modeNames()));
    m_behaviour = Behaviour{*mode, code, charge && charge->get_bool(), times ? int(times->get_int64()) : 0};
    emit reported(QStringLiteral("mode %1 %2").arg(modeName(*mode), code));
    return {{"method", "Simulator.mode"}, {"params", params}, {"error", false}, {"errorDescription", ""}};
}

// The behaviour for this card request; a counted one gives way to the start-up behaviour when spent.
Behaviour SimulatedTerminal::takeBehaviour() {
    const Behaviour now = m_behaviour;
    // The copy is taken before counting, so the last counted request still gets the special
    // behaviour. With times 2, the first request leaves 1, the second restores the start-up
    // behaviour, and the third is the first to use it.
    if (m_behaviour.times > 0 && --m_behaviour.times == 0)
        m_behaviour = m_options.behaviour;
    return now;
}

// The decision and the booking happen at once and only the answer waits, so a ledger request
// during the delay already shows the purchase. The behaviour is taken first, which means a request
// refused for its amount also uses up one of the counted times.
void SimulatedTerminal::cardRequest(QTcpSocket *socket, const QString &method,
                                    const boost::json::object &params) {
    const Behaviour behaviour = takeBehaviour();
    std::optional<boost::json::object> answer = refusal(method, params, behaviour);
    if (!answer)
        answer = approvedAnswer(approve(method, params, behaviour.books()), m_options.identity);
    // The socket is the timer's context: if it is destroyed during the delay, the answer is
    // dropped while the booking stays. The answer is copied because the local one is gone by then.
    QTimer::singleShot(
        m_options.answerDelayMs, socket,
        [this, socket, answer = *answer, mode = behaviour.mode] { deliver(socket, answer, mode); });
}

// A refusal the terminal answers with, or nothing when the card request goes through.
std::optional<boost::json::object> SimulatedTerminal::refusal(const QString &method,
                                                              const boost::json::object &params,
                                                              const Behaviour &behaviour) {
    // Busy and decline come before the amount is read, so they answer even a request whose amount
    // is invalid.
    if (behaviour.mode == Mode::Busy)
        return busyAnswer(method);
    if (behaviour.mode == Mode::Decline)
        return declinedAnswer(method, behaviour.code, declineDescription(behaviour.code));
    const boost::json::value *amountValue = params.if_contains("amount");
    const std::optional<qint64> amount = amountValue ? amountInKopecks(*amountValue) : std::nullopt;
    if (!amount)
        return declinedAnswer(method, QStringLiteral("1000"), QStringLiteral("Invalid amount"));
    if (method == QLatin1String("Refund"))
        if (const auto why = m_ledger.refundRefusal(textMember(params, "rrn"), *amount))
            return declinedAnswer(method, QStringLiteral("1000"), *why);
    return std::nullopt;
}

// Call only after refusal() has returned nothing: the amount and, for a refund, the original
// purchase are dereferenced without a check. With book false an RRN is still issued, but the
// ledger does not know it, so a later refund against it is refused.
Approval SimulatedTerminal::approve(const QString &method, const boost::json::object &params, bool book) {
    Approval approval{method, *amountInKopecks(params.at("amount")), nextRrn(++m_sequence), {}, {},
                      {},     QDateTime::currentDateTime()};
    approval.approvalCode =
        QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    const QString purchaseRrn = textMember(params, "rrn");
    if (method == QLatin1String("Refund")) {
        // A refund goes back to the card of the original purchase. Its payment system is not in
        // the ledger, so it is worked out from the pan below.
        approval.pan = m_ledger.purchase(purchaseRrn)->pan;
    } else {
        // Purchases take the cards in turn and start over after the last.
        const Card &card = cards[m_cards++ % std::size(cards)];
        approval.pan = QLatin1String(card.pan);
        approval.paymentSystem = QLatin1String(card.paymentSystem);
    }
    if (approval.paymentSystem.isEmpty())
        approval.paymentSystem =
            approval.pan.startsWith(QLatin1Char('5')) ? QStringLiteral("MasterCard") : QStringLiteral("VISA");
    if (book && method == QLatin1String("Refund"))
        m_ledger.bookRefund({approval.rrn, purchaseRrn, approval.amount});
    else if (book)
        m_ledger.bookPurchase({approval.rrn, approval.amount, 0, approval.pan});
    const QString outcome = book ? QStringLiteral("approved") : QStringLiteral("not charged");
    emit reported(
        QStringLiteral("%1 %2 %3, rrn %4").arg(method, amountText(approval.amount), outcome, approval.rrn));
    return approval;
}

// The mode changes only how the answer travels; approval and booking are already done. Decline and
// Busy differ in content alone, so they share the plain write with Approve.
void SimulatedTerminal::deliver(QTcpSocket *socket, const boost::json::object &answer, Mode mode) {
    const QByteArray json = wire(answer);
    switch (mode) {
    case Mode::Silent:
        return;
    case Mode::Split:
        writePieces(socket, splitAnswer(json));
        return;
    case Mode::Close:
        socket->write(json.first(json.size() / 2));
        // Qt sends the bytes still waiting before it closes, so the peer does receive the half
        // answer, without a NUL.
        socket->disconnectFromHost();
        return;
    case Mode::Garbage:
        // The explicit length counts 33 characters and the NUL, so the peer gets a complete frame
        // that fails to parse.
        socket->write(QByteArray("<ERROR>TERMINAL FAULT E17</ERROR>\0", 34));
        return;
    default:
        socket->write(json + '\0');
    }
}

// Writes one piece and schedules itself for the rest until the list is empty. The flush and the
// pause keep Qt from joining the pieces in its write buffer. If the socket is destroyed in
// between, the remaining pieces are dropped.
void SimulatedTerminal::writePieces(QTcpSocket *socket, QList<QByteArray> pieces) {
    if (pieces.isEmpty())
        return;
    socket->write(pieces.takeFirst());
    socket->flush();
    QTimer::singleShot(m_options.pieceGapMs, socket,
                       [this, socket, rest = std::move(pieces)] { writePieces(socket, rest); });
}

} // namespace tovira::posterminal
