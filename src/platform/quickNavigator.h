#pragma once
#include "platform/navigator.h"
#include "platform/quickAnswer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QQuickItem>
#include <QString>
#include <functional>

namespace tovira {

// Builds a screen: its view with its state. The navigator only places views on the stack.
class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;
    // The view (owning its state), or nullptr with `error` saying why the screen cannot be built.
    virtual QQuickItem *createScreen(ScreenId id, const QVariant &args, QString &error) = 0;
    // The back action reached the screen shown by `view`: true when the screen took it (a screen may
    // ask before it lets the cashier leave); false lets the navigator close the screen with nothing.
    virtual bool goBack(QQuickItem *view) {
        Q_UNUSED(view);
        return false;
    }
};

// The navigator of the running program, over the screen stack of the main window. The stack's QML
// (common/ScreenStack.qml) hands itself over with useStack, reports whether a transition runs with
// setStackBusy, and carries out the moves this navigator signals.
// A screen that leaves the stack answers its pusher: with its value when it closed itself, with
// nothing when the user went back or another screen took its place. Its view and state are
// deleted once the stack's transition is over.
class QuickNavigator : public QObject, public Navigator {
    Q_OBJECT
public:
    explicit QuickNavigator(QObject *parent = nullptr);
    ~QuickNavigator() override;

    // Until the stack and a factory are there, every move fails with a message.
    Q_INVOKABLE void useStack(QQuickItem *stack);
    void useFactory(ScreenFactory &factory) { m_factory = &factory; }
    QQuickItem *stack() const { return m_stack; }
    // The stack's transition began or ended; views that left are deleted once it has ended.
    Q_INVOKABLE void setStackBusy(bool busy);

    QCoro::Task<ScreenResult> push(ScreenId id, QVariant args = {}) override;
    void replace(ScreenId id, QVariant args = {}) override;
    void replaceAll(ScreenId id, QVariant args = {}) override;
    // Closing the bottom screen leaves the application.
    void pop(ScreenResult value = std::nullopt) override;

    int depth() const { return int(m_entries.size()); }
    QQuickItem *currentView() const;

public slots:
    // The back action (Escape, the system back key): the top screen's own back action when its
    // factory hands it one, else closes the top screen with nothing; at the bottom of the stack it
    // leaves the application.
    void back();

signals:
    void leaveRequested();
    // What the stack does; each is carried out before the signal returns.
    void pushRequested(QQuickItem *view);
    void replaceTopRequested(QQuickItem *view);
    void replaceAllRequested(QQuickItem *view);
    void popRequested();

private:
    enum class Placement { Push, ReplaceTop, ReplaceAll };
    struct Entry {
        QPointer<QQuickItem> view;
        QuickAnswer<ScreenResult> answer;
    };

    void run(std::function<void()> move);
    void place(Placement how, ScreenId id, const QVariant &args, const QuickAnswer<ScreenResult> &answer);
    void closeTop(const ScreenResult &value);
    void retire(QList<Entry> removed);
    void deleteRemovedViews();

    QPointer<QQuickItem> m_stack;
    ScreenFactory *m_factory = nullptr;
    QList<Entry> m_entries;
    QList<QPointer<QQuickItem>> m_removedViews;
    QQueue<std::function<void()>> m_moves;
    bool m_moving = false;
    bool m_closing = false;
    bool m_stackBusy = false;
};

} // namespace tovira
