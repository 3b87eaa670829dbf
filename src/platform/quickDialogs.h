#pragma once
#include "dialogs.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QQmlEngine;
class QQuickWindow;

namespace tovira {

// The dialogs of the running program: QML popups over the main window. The one-button view has
// the properties title and message; the two-button view also has the flag answer, true only when
// "Так" closed it. Each dialog is deleted once it has closed.
class QuickDialogs final : public QObject, public Dialogs {
    Q_OBJECT
public:
    QuickDialogs(QUrl oneButtonView, QUrl twoButtonView, QObject *parent = nullptr);

    // Until attached, dialogs are only written to the console.
    void attach(QQmlEngine &engine, QQuickWindow *window);

    void oneButton(QObject *context, const QString &title, const QString &message) override;
    QCoro::Task<bool> twoButton(QObject *context, QString title, QString message) override;

private:
    QObject *open(const QUrl &view, const QString &title, const QString &message);

    QUrl m_oneButtonView;
    QUrl m_twoButtonView;
    QQmlEngine *m_engine = nullptr;
    QPointer<QQuickWindow> m_window;
};

} // namespace tovira
