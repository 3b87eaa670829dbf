/*
 * Carries out what entries ask of the stage, through the shell's navigator, dialogs and window,
 * and keeps the lists of registered pictures and texts that the tour reads.
 */
#include "common/shell.h"
#include "tour/tourEntry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace tovira {

QObject *TourStage::show(ScreenId id, const QVariant &args) {
    // The whole stack is replaced first, so the current view is the new screen. Null when there is
    // no view.
    m_shell.navigator().replaceAll(id, args);
    QQuickItem *view = m_shell.navigator().currentView();
    return view ? view->property("state").value<QObject *>() : nullptr;
}

QQuickItem *TourStage::showFile(const QString &path) {
    QQmlComponent component(qmlEngine(window()), QUrl::fromLocalFile(path));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    // The parent makes the window own the item and delete it; the parent item is what gets it
    // drawn.
    item->setParent(window());
    item->setParentItem(window()->contentItem());
    // Taken once: a later resize of the window does not reach the item.
    item->setSize(window()->size());
    return item;
}

Dialogs &TourStage::dialogs() {
    return m_shell.dialogs();
}

QQuickWindow *TourStage::window() const {
    return m_shell.window();
}

// The entries register from static constructors in several files, whose order is not fixed. A
// static inside a function is built at the first call, so the list exists whichever file comes
// first.
static QList<TourEntry> &registered() {
    static QList<TourEntry> entries;
    return entries;
}

TourEntries::TourEntries(std::initializer_list<TourEntry> entries) {
    registered().append(entries);
}

const QList<TourEntry> &tourEntries() {
    return registered();
}

// Inside a function for the same reason as registered().
static QList<TourText> &registeredTexts() {
    static QList<TourText> texts;
    return texts;
}

TourTexts::TourTexts(std::initializer_list<TourText> texts) {
    registeredTexts().append(texts);
}

const QList<TourText> &tourTexts() {
    return registeredTexts();
}

} // namespace tovira
