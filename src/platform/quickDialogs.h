#pragma once
#include "platform/dialogs.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QQmlEngine;
class QQuickWindow;

namespace tovira {

// How a dialog view reports that it has closed: its QML calls give() with its answer once (see
// common/OneButtonDialog.qml). The reply is a child of its dialog, so a dialog deleted while open
// answers false.
class DialogReply : public QObject {
    Q_OBJECT
public:
    explicit DialogReply(std::function<void(bool)> report);
    ~DialogReply() override;

    Q_INVOKABLE void give(bool answer);

private:
    std::function<void(bool)> m_report;
};

// The dialogs of the running program: QML popups over the main window. Both views take the
// properties title, message and reply, open themselves and give the reply their answer when they
// close (the two-button view true only when "Так" closed it). Each dialog is deleted once closed.
class QuickDialogs final : public QObject, public Dialogs {
    Q_OBJECT
public:
    QuickDialogs(QUrl oneButtonView, QUrl twoButtonView, QObject *parent = nullptr);

    // Until attached, dialogs are only written to the console.
    void attach(QQmlEngine &engine, QQuickWindow *window);

    void oneButton(QObject *context, const QString &title, const QString &message) override;
    QCoro::Task<bool> twoButton(QObject *context, QString title, QString message) override;

private:
    // Opens the dialog; `report` hears its answer once.
    bool open(const QUrl &view, const QString &title, const QString &message,
              std::function<void(bool)> report);

    QUrl m_oneButtonView;
    QUrl m_twoButtonView;
    QQmlEngine *m_engine = nullptr;
    QPointer<QQuickWindow> m_window;
};

} // namespace tovira
