#include "platform/quickNavigator.h"

#include <QDebug>
#include <QQuickItem>
#include <utility>

namespace tovira {

QuickNavigator::QuickNavigator(QObject *parent)
    : QObject(parent) {}

// Views are children of the navigator, so the ones still shown go with it. Whoever still awaits one
// of them hears that it closed without an answer, so no coroutine is left suspended for ever; moves
// they ask for meanwhile are not made.
QuickNavigator::~QuickNavigator() {
    m_closing = true;
    const QList<Entry> shown = std::exchange(m_entries, {});
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        it->answer.give(std::nullopt);
}

void QuickNavigator::useStack(QQuickItem *stack) {
    m_stack = stack;
}

void QuickNavigator::setStackBusy(bool busy) {
    m_stackBusy = busy;
    deleteRemovedViews();
}

QQuickItem *QuickNavigator::currentView() const {
    return m_entries.isEmpty() ? nullptr : m_entries.constLast().view.data();
}

QCoro::Task<ScreenResult> QuickNavigator::push(ScreenId id, QVariant args) {
    if (m_closing)
        co_return std::nullopt;
    const QuickAnswer<ScreenResult> answer;
    run([this, id, args, answer] { place(Placement::Push, id, args, answer); });
    co_return co_await answer;
}

void QuickNavigator::replace(ScreenId id, QVariant args) {
    run([this, id, args] { place(Placement::ReplaceTop, id, args, {}); });
}

void QuickNavigator::replaceAll(ScreenId id, QVariant args) {
    run([this, id, args] { place(Placement::ReplaceAll, id, args, {}); });
}

void QuickNavigator::pop(ScreenResult value) {
    run([this, value] { closeTop(value); });
}

void QuickNavigator::back() {
    QQuickItem *top = currentView();
    if (top && m_factory && m_factory->goBack(top))
        return;
    pop(std::nullopt);
}

// A view under construction may already ask to move on (the start page routes at once), and a
// resumed pusher may move again: such moves wait until the current one has finished.
void QuickNavigator::run(std::function<void()> move) {
    if (m_closing)
        return;
    m_moves.enqueue(std::move(move));
    if (m_moving)
        return;
    m_moving = true;
    while (!m_moves.isEmpty())
        m_moves.dequeue()();
    m_moving = false;
    deleteRemovedViews();
}

void QuickNavigator::place(Placement how, ScreenId id, const QVariant &args,
                           const QuickAnswer<ScreenResult> &answer) {
    if (!m_stack || !m_factory) {
        qCritical().noquote() << "Cannot open" << screenName(id) << "- the navigator has no screen stack";
        answer.give(std::nullopt);
        return;
    }
    QString error;
    QQuickItem *view = m_factory->createScreen(id, args, error);
    if (!view) {
        qCritical().noquote() << "Cannot open" << screenName(id) << "-" << error;
        answer.give(std::nullopt);
        return;
    }
    view->setParent(this);

    const bool replacesTop = how == Placement::ReplaceTop && !m_entries.isEmpty();
    if (how == Placement::ReplaceAll)
        emit replaceAllRequested(view);
    else if (replacesTop)
        emit replaceTopRequested(view);
    else
        emit pushRequested(view);
    QList<Entry> removed;
    if (how == Placement::ReplaceAll)
        removed = std::exchange(m_entries, {});
    else if (replacesTop)
        removed.append(m_entries.takeLast());
    m_entries.append({view, answer});
    retire(std::move(removed));
}

void QuickNavigator::closeTop(const ScreenResult &value) {
    if (m_entries.size() <= 1) {
        emit leaveRequested();
        return;
    }
    emit popRequested();
    const Entry top = m_entries.takeLast();
    m_removedViews.append(top.view);
    top.answer.give(value);
}

// Screens taken off by a replacement answer nothing, the top one first.
void QuickNavigator::retire(QList<Entry> removed) {
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        m_removedViews.append(it->view);
        it->answer.give(std::nullopt);
    }
}

// A view leaving with an animation is still drawn until the stack is idle again.
void QuickNavigator::deleteRemovedViews() {
    if (m_moving || m_stackBusy)
        return;
    for (const auto &view : std::exchange(m_removedViews, {}))
        if (view)
            view->deleteLater();
}

} // namespace tovira
