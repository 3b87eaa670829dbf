#pragma once
#include <QByteArray>
#include <QString>
#include <boost/json/value.hpp>
#include <functional>

namespace tovira::backoffice {

// What an operation answers: its "data", or a refusal with a message for the client.
class Outcome {
public:
    static Outcome success(boost::json::value data) { return Outcome(true, std::move(data), {}); }
    // "data" already written as compact UTF-8 JSON.
    static Outcome successJson(const QByteArray &data);
    // "data" written by writeData straight into the envelope (large answers written from the database),
    // in a buffer that starts with room for expectedBytes. The envelope is written here once, so a kept
    // Outcome answers again without copying.
    static Outcome successWritten(const std::function<void(QByteArray &)> &writeData,
                                  qsizetype expectedBytes);
    static Outcome refusal(QString message) { return Outcome(false, nullptr, std::move(message)); }

    bool isSuccess() const { return m_success; }
    // The data of success(); null for successJson().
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
    QByteArray m_envelope; // written in advance by successJson()
    QString m_message;
};

// Compact UTF-8 JSON text of a value.
QByteArray compactJson(const boost::json::value &value);

// A QString as a JSON text value.
boost::json::string jsonText(const QString &text);

} // namespace tovira::backoffice
