/*
 * Opens QML dialogs over the main window and brings their answers back to C++. open() creates the
 * view and gives it a DialogReply; the view's answer, or the deletion of the dialog, runs the
 * report function, which for twoButton() resumes the waiting coroutine. attach() has to come
 * first, as open() otherwise only logs the text and returns false.
 */
#include "platform/quickDialogs.h"
#include "platform/quickAnswer.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>
#include <utility>

namespace tovira {

DialogReply::DialogReply(std::function<void(bool)> report)
    : m_report(std::move(report)) {}

// A dialog deleted while open (the window closing) answers false.
DialogReply::~DialogReply() {
    if (auto report = std::exchange(m_report, nullptr))
        report(false);
}

void DialogReply::give(bool answer) {
    // Emptied before the call, so the report runs once: a repeated give() and the destructor then
    // find nothing to call.
    if (auto report = std::exchange(m_report, nullptr))
        report(answer);
    if (QObject *dialog = parent())
        dialog->deleteLater();
}

QuickDialogs::QuickDialogs(QUrl oneButtonView, QUrl twoButtonView, QObject *parent)
    : QObject(parent)
    , m_oneButtonView(std::move(oneButtonView))
    , m_twoButtonView(std::move(twoButtonView)) {}

void QuickDialogs::attach(QQmlEngine &engine, QQuickWindow *window) {
    // A plain pointer, so the engine must outlive later calls to open(); the window is held by a
    // QPointer, which turns null when the window is destroyed.
    m_engine = &engine;
    m_window = window;
}

void QuickDialogs::oneButton(QObject *, const QString &title, const QString &message) {
    open(m_oneButtonView, title, message, {});
}

QCoro::Task<bool> QuickDialogs::twoButton(QObject *, QString title, QString message) {
    const QuickAnswer<bool> answer;
    // The lambda's copy of `answer` shares its state with the one awaited below, so an answer
    // given before the co_await is kept and returned at once.
    if (!open(m_twoButtonView, title, message, [answer](bool yes) { answer.give(yes); }))
        co_return false;
    co_return co_await answer;
}

bool QuickDialogs::open(const QUrl &view, const QString &title, const QString &message,
                        std::function<void(bool)> report) {
    if (!m_engine || !m_window) {
        qWarning().noquote() << "No window for the dialog" << title << message;
        return false;
    }
    // Owned here until the dialog exists. If creation fails, the destructor reports false.
    auto reply = std::make_unique<DialogReply>(std::move(report));
    QQmlComponent component(m_engine, view);
    QObject *dialog = component.createWithInitialProperties({
        {QStringLiteral("parent"), QVariant::fromValue(m_window->contentItem())},
        {QStringLiteral("title"), title},
        {QStringLiteral("message"), message},
        {QStringLiteral("reply"), QVariant::fromValue(reply.get())},
    });
    if (!dialog) {
        qCritical().noquote() << "Cannot open the dialog" << view.toString() << component.errorString();
        return false;
    }
    dialog->setParent(this);
    // Ownership passes to the dialog, which is also how give() finds the dialog to delete.
    reply.release()->setParent(dialog);
    return true;
}

} // namespace tovira
