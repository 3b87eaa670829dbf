#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>

namespace tovira {

// A one-shot outcome a single coroutine waits for. The first settle() decides it; later ones are
// ignored, so a time limit, a closed connection and a late answer can race without harm.
// The awaiting coroutine owns the latch, so it always lives until that coroutine resumes.
class Latch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when the latch was settled already.
    bool settle(const QString &value);
    bool isSettled() const { return m_settled; }

    // The value, once settled.
    QCoro::Task<QString> wait();

signals:
    void settled();

private:
    bool m_settled = false;
    QString m_value;
};

} // namespace tovira
