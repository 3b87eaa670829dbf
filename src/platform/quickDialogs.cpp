#include "quickDialogs.h"
#include "quickAnswer.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

namespace tovira {

namespace {

// Hears a popup's closed() signal, which QML declares, and lets the popup go afterwards.
class ClosedWatcher final : public QObject {
    Q_OBJECT
public:
    ClosedWatcher(QObject *popup, std::function<void(QObject *)> onClosed)
        : QObject(popup)
        , m_onClosed(std::move(onClosed)) {
        connect(popup, SIGNAL(closed()), this, SLOT(closed()));
    }

private slots:
    void closed() {
        QObject *popup = parent();
        disconnect(popup, nullptr, this, nullptr);
        if (m_onClosed)
            m_onClosed(popup);
        popup->deleteLater();
    }

private:
    std::function<void(QObject *)> m_onClosed;
};

} // namespace

QuickDialogs::QuickDialogs(QUrl oneButtonView, QUrl twoButtonView, QObject *parent)
    : QObject(parent)
    , m_oneButtonView(std::move(oneButtonView))
    , m_twoButtonView(std::move(twoButtonView)) {}

void QuickDialogs::attach(QQmlEngine &engine, QQuickWindow *window) {
    m_engine = &engine;
    m_window = window;
}

void QuickDialogs::oneButton(QObject *, const QString &title, const QString &message) {
    if (QObject *dialog = open(m_oneButtonView, title, message))
        new ClosedWatcher(dialog, {});
}

QCoro::Task<bool> QuickDialogs::twoButton(QObject *, QString title, QString message) {
    QObject *dialog = open(m_twoButtonView, title, message);
    if (!dialog)
        co_return false;
    const QuickAnswer<bool> answer;
    new ClosedWatcher(dialog,
                      [answer](QObject *closed) { answer.give(closed->property("answer").toBool()); });
    co_return co_await answer;
}

QObject *QuickDialogs::open(const QUrl &view, const QString &title, const QString &message) {
    if (!m_engine || !m_window) {
        qWarning().noquote() << "No window for the dialog" << title << message;
        return nullptr;
    }
    QQmlComponent component(m_engine, view);
    QObject *dialog = component.createWithInitialProperties({
        {QStringLiteral("parent"), QVariant::fromValue(m_window->contentItem())},
        {QStringLiteral("title"), title},
        {QStringLiteral("message"), message},
    });
    if (!dialog) {
        qCritical().noquote() << "Cannot open the dialog" << view.toString() << component.errorString();
        return nullptr;
    }
    dialog->setParent(this);
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

} // namespace tovira

#include "quickDialogs.moc"
