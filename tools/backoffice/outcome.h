#pragma once
#include <QByteArray>
#include <QString>
#include <boost/json/value.hpp>

namespace tovira::backoffice {

// What an operation answers: its "data", or a refusal with a message for the client.
class Outcome {
public:
    static Outcome success(boost::json::value data) { return Outcome(true, std::move(data), {}); }
    static Outcome refusal(QString message) { return Outcome(false, nullptr, std::move(message)); }

    bool isSuccess() const { return m_success; }
    const boost::json::value &data() const { return m_data; }
    const QString &message() const { return m_message; }

    // The envelope the client reads: {"status":"ok","data":...} or {"status":"error","message":...},
    // as compact UTF-8 JSON.
    QByteArray envelope() const;

private:
    Outcome(bool success, boost::json::value data, QString message)
        : m_success(success)
        , m_data(std::move(data))
        , m_message(std::move(message)) {}

    bool m_success;
    boost::json::value m_data;
    QString m_message;
};

// Compact UTF-8 JSON text of a value.
QByteArray compactJson(const boost::json::value &value);

// A QString as a JSON text value.
boost::json::string jsonText(const QString &text);

} // namespace tovira::backoffice
