#pragma once
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace tovira {

// Modal dialogs over the current screen. `context` is the screen asking.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Opens a dialog with one "ok" button and returns at once.
    virtual void oneButton(QObject *context, const QString &title, const QString &message) = 0;
    // "Так" gives true; "Ні", a tap outside or back give false.
    virtual QCoro::Task<bool> twoButton(QObject *context, QString title, QString message) = 0;
};

// Test double: records what was shown; `answers` feeds the two-button dialogs (false when empty).
class RecordingDialogs final : public Dialogs {
public:
    struct Shown {
        QString title;
        QString message;
        bool twoButtons = false;
    };
    void oneButton(QObject *context, const QString &title, const QString &message) override;
    QCoro::Task<bool> twoButton(QObject *context, QString title, QString message) override;

    QList<Shown> shown;
    QList<bool> answers;
};

} // namespace tovira
