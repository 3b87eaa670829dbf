#include "quickDialogs.h"
#include "quickAnswer.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>
#include <utility>

namespace tovira {

namespace {

// Hears a popup's closed() signal, which QML declares, reports the popup's answer once and lets
// the popup go. A popup deleted while open (the window closing) answers false.
class ClosedWatcher final : public QObject {
    Q_OBJECT
public:
    ClosedWatcher(QObject *popup, std::function<void(bool)> report)
        : QObject(popup)
        , m_report(std::move(report)) {
        connect(popup, SIGNAL(closed()), this, SLOT(closed()));
    }
    ~ClosedWatcher() override { report(false); }

private slots:
    void closed() {
        QObject *popup = parent();
        disconnect(popup, nullptr, this, nullptr);
        report(popup->property("answer").toBool());
        popup->deleteLater();
    }

private:
    void report(bool answer) {
        if (auto report = std::exchange(m_report, nullptr))
            report(answer);
    }

    std::function<void(bool)> m_report;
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
    new ClosedWatcher(dialog, [answer](bool yes) { answer.give(yes); });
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
