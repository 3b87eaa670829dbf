#include "outcome.h"

#include <boost/json/serialize.hpp>

namespace tovira::backoffice {

QByteArray Outcome::envelope() const {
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
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(utf8.constData(), std::size_t(utf8.size()));
}

} // namespace tovira::backoffice
