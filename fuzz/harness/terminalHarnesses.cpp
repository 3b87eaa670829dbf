// What the till reads from its card links: the POS terminal's NUL-framed answers, the local
// WebSocket bridge's handshakes and messages, and the acquiring host's lines.
#include "harness/fuzzTargets.h"
#include "harness/harnessSupport.h"

#include "jsonTerminal/bridgeHandshake.h"
#include "jsonTerminal/terminalAnswer.h"
#include "platform/terminalAppLines.h"
#include "text/jsonText.h"

#include <QUrl>
#include <variant>

namespace tovira::fuzz {

namespace {

const boost::json::value *member(const boost::json::object &object, std::string_view key) {
    return object.if_contains(boost::json::string_view(key.data(), key.size()));
}

// Every answer the link passes on is a JSON object: the terminal's own with its receipt emptied, or
// a failure ("error" true with a text saying what happened).
void checkPassedOn(const QString &answer) {
    const std::optional<boost::json::value> parsed = json::parse(answer.toStdString());
    require(parsed && parsed->is_object(), "the link passed on an answer that is no JSON object");
    const boost::json::object &object = parsed->get_object();
    const boost::json::value *params = member(object, "params");
    if (params && params->is_object()) {
        const boost::json::value *receipt = member(params->get_object(), "receipt");
        require(receipt && receipt->is_string() && receipt->get_string().empty(), "a receipt passed on");
        return;
    }
    const boost::json::value *error = member(object, "error");
    const boost::json::value *description = member(object, "errorDescription");
    require(error && error->is_bool() && error->get_bool() && description && description->is_string(),
            "a failure passed on without its description");
}

// The input's first byte sets the size of the reads the socket delivers.
std::size_t readSize(const std::uint8_t *data, std::size_t size) {
    return size == 0 ? 1 : std::size_t(data[0] % 64) + 1;
}

const QStringList allowedOrigins{QStringLiteral("http://127.0.0.1:8080"),
                                 QStringLiteral("https://shop.example")};

void checkOrigin(const QString &origin) {
    if (!bridge::originAllowed(origin, allowedOrigins))
        return;
    const QUrl url(origin.trimmed());
    require(url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("shop.example"),
            "the bridge let in an origin it does not list");
}

// A message the bridge passes on goes to the terminal as it is; a NUL in it would end the request
// early and make what follows a second one.
void checkMessage(const QByteArray &bytes) {
    const QString message = QString::fromUtf8(bytes);
    if (!bridge::isTerminalRequest(message))
        return;
    const QByteArray sent = message.toUtf8();
    require(!sent.contains('\0'), "the bridge passes on a request with a NUL in it");
    const auto parsed = json::parse(std::string_view(sent.constData(), std::size_t(sent.size())));
    require(parsed && parsed->is_object(), "the bridge passes on what the terminal cannot read as an object");
}

void checkHostLine(QByteArrayView line) {
    const terminalAppLines::HostLine read = terminalAppLines::readHostLine(line);
    if (const auto *reply = std::get_if<terminalAppLines::Reply>(&read))
        require(reply->id > 0, "a host reply to a call id that is not positive");
    else if (const auto *call = std::get_if<terminalAppLines::HostCall>(&read))
        require(!call->method.isEmpty(), "a host call without a method");
    else
        require(!std::get<terminalAppLines::Malformed>(read).reason.isEmpty(),
                "a dropped line without a reason");
}

} // namespace

int fuzzTerminalFrames(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const std::size_t step = readSize(data, size);
    const QByteArrayView stream =
        size == 0 ? QByteArrayView() : QByteArrayView(data + 1, qsizetype(size - 1));
    QByteArray received;
    // One request's answer, as TerminalClient takes it: what follows its NUL belongs to no request. (A
    // stream of many answers cost a whole answer's reading per NUL and added no state to explore.)
    for (qsizetype at = 0; at < stream.size() && received.size() <= terminal::longestAnswer;
         at += qsizetype(step)) {
        const QByteArrayView chunk = stream.sliced(at, std::min(qsizetype(step), stream.size() - at));
        if (const std::optional<QByteArray> frame = terminal::takeAnswerFrame(received, chunk)) {
            require(!frame->contains('\0') && received.isEmpty(), "a frame past its NUL");
            checkPassedOn(terminal::resolveResponse(QString::fromUtf8(*frame)));
            break;
        }
    }
    return 0;
}

int fuzzBridge(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const QByteArray input = byteArrayOf(data, size);
    const qsizetype headEnd = input.indexOf("\r\n\r\n");
    const QByteArray head = headEnd < 0 ? input : input.first(headEnd + 4);
    const bridge::RequestHead read = bridge::readRequestHead(head);
    require(read.state != bridge::RequestHead::State::Complete || headEnd >= 0,
            "a head complete before its end");
    if (read.origin)
        checkOrigin(*read.origin);
    checkMessage(headEnd < 0 ? input : input.sliced(headEnd + 4));
    return 0;
}

int fuzzHostChannel(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const QByteArray input = byteArrayOf(data, size);
    for (qsizetype start = 0, end = 0; start < input.size(); start = end + 1) {
        end = input.indexOf('\n', start);
        if (end < 0)
            end = input.size();
        QByteArrayView line = QByteArrayView(input).sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            checkHostLine(line);
    }
    return 0;
}

} // namespace tovira::fuzz
