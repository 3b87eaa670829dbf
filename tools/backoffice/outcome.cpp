/*
 * Builds the JSON envelope of an answer. Successes with ready-made JSON are written into
 * m_envelope at once; the others keep their value or message and are serialized each time
 * envelope() is called.
 */
#include "backoffice/outcome.h"

#include <boost/json/serialize.hpp>

namespace tovira::backoffice {

Outcome Outcome::successJson(const QByteArray &data) {
    return successWritten([&data](QByteArray &out) { out += data; }, data.size());
}

Outcome Outcome::successWritten(const std::function<void(QByteArray &)> &writeData, qsizetype expectedBytes) {
    static constexpr QByteArrayView kHead = R"({"status":"ok","data":)";
    Outcome outcome(true, nullptr, {});
    // The extra byte is for the closing brace. Too low an estimate costs only a reallocation.
    outcome.m_envelope.reserve(kHead.size() + expectedBytes + 1);
    outcome.m_envelope += kHead;
    writeData(outcome.m_envelope);
    outcome.m_envelope += '}';
    return outcome;
}

QByteArray Outcome::envelope() const {
    // A prewritten envelope holds at least its head, so empty means there is none.
    if (!m_envelope.isEmpty())
        return m_envelope;
    boost::json::object body;
    if (m_success) {
        body["status"] = "ok";
        body["data"] = m_data;
    } else {
        body["status"] = "error";
        body["message"] = jsonText(m_message);
    }
    return compactJson(body);
}

QByteArray compactJson(const boost::json::value &value) {
    return QByteArray::fromStdString(boost::json::serialize(value));
}

boost::json::string jsonText(const QString &text) {
    // The length is passed along, so a zero character inside the text does not cut it short.
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(utf8.constData(), std::size_t(utf8.size()));
}

} // namespace tovira::backoffice
