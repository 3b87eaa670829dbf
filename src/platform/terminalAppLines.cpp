/*
 * Converts between the till's calls and replies and the one-line JSON exchanged with the host.
 * callLine() writes outgoing calls; readHostLine() parses an incoming line, sorts it by its
 * members and returns a call, a reply or a Malformed with the reason. Bad input is thus a value
 * for the caller to handle, and nothing is kept between lines.
 */
#include "platform/terminalAppLines.h"

#include "text/jsonText.h"

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

namespace tovira::terminalAppLines {

namespace {

boost::json::string toJson(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(boost::json::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString fromJson(const boost::json::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<qint64> positiveId(const boost::json::value &id) {
    // Accepts 7 but not 0, -3, or a number stored as a double.
    if (id.is_int64() && id.get_int64() > 0)
        return id.get_int64();
    // Ids never come near the top of the int64 range; anything up there is not ours.
    return std::nullopt;
}

HostLine readReply(const boost::json::object &object) {
    // at() throws when the member is missing; readHostLine() has already checked that it is there.
    const auto id = positiveId(object.at("id"));
    if (!id)
        return Malformed{QStringLiteral("a reply whose \"id\" is not a positive integer")};
    Reply reply{*id, std::nullopt};
    // Presence decides: an empty text is still a refusal, while a null "error" is malformed.
    if (const auto *error = object.if_contains("error")) {
        if (!error->is_string())
            return Malformed{QStringLiteral("a reply whose \"error\" is not a text")};
        reply.error = fromJson(error->get_string());
    }
    return reply;
}

HostLine readCall(const boost::json::object &object) {
    const auto &method = object.at("method");
    if (!method.is_string() || method.get_string().empty())
        return Malformed{QStringLiteral("a call whose \"method\" is not a text")};
    // A call without a text still reaches its handler, which answers it as one it cannot read.
    const auto textOf = [&object](const char *key) {
        const auto *member = object.if_contains(key);
        return member && member->is_string() ? fromJson(member->get_string()) : QString();
    };
    return HostCall{fromJson(method.get_string()), textOf("arg"), textOf("invoice")};
}

} // namespace

QByteArray callLine(qint64 id, const QString &method, const ChannelArguments &arguments) {
    boost::json::object args;
    // QMap iterates in key order, so the arguments are inserted sorted by name; a null argument
    // becomes JSON null and is not omitted.
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        args[toJson(it.key())] =
            it.value() ? boost::json::value(toJson(*it.value())) : boost::json::value(nullptr);
    boost::json::object call;
    call["id"] = id;
    call["method"] = toJson(method);
    call["args"] = std::move(args);
    std::string line = json::write(call, json::KeyOrder::AsStored);
    line.push_back('\n');
    return QByteArray(line.data(), qsizetype(line.size()));
}

HostLine readHostLine(QByteArrayView line) {
    const auto document = json::parse(std::string_view(line.data(), std::size_t(line.size())));
    if (!document)
        return Malformed{QStringLiteral("not JSON")};
    if (!document->is_object())
        return Malformed{QStringLiteral("not a JSON object")};
    // Refers into document, which must outlive the readers; they copy what they return into
    // QStrings.
    const boost::json::object &object = document->get_object();
    // Tested before "id", so {"id":7,"method":"x"} is read as a call and its id is ignored.
    if (object.contains("method"))
        return readCall(object);
    if (object.contains("id"))
        return readReply(object);
    return Malformed{QStringLiteral("neither a call nor a reply")};
}

} // namespace tovira::terminalAppLines
