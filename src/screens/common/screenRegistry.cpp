/*
 * Keeps a view and a state factory for each screen id and builds screens from them. createScreen
 * makes the state and hands it to the view as an initial property, and goBack later finds it again
 * among the view's children. A screen that cannot be built comes back as null with the reason in
 * `error`.
 */
#include "common/screenRegistry.h"
#include "common/screenState.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

namespace tovira {

QUrl moduleFileUrl(const QString &path) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Tovira/") + path);
}

void ScreenRegistry::add(ScreenId id, const QString &viewPath, StateFactory makeState) {
    add(id, moduleFileUrl(viewPath), std::move(makeState));
}

void ScreenRegistry::add(ScreenId id, const QUrl &view, StateFactory makeState) {
    // Adding an id again replaces its earlier view and factory.
    m_screens.insert_or_assign(id, Screen{view, std::move(makeState)});
}

const ScreenRegistry::Screen *ScreenRegistry::find(ScreenId id) const {
    const auto it = m_screens.find(id);
    return it == m_screens.end() ? nullptr : &it->second;
}

QList<ScreenId> ScreenRegistry::ids() const {
    QList<ScreenId> ids;
    for (const auto &[id, screen] : m_screens)
        ids.append(id);
    return ids;
}

RegistryScreenFactory::RegistryScreenFactory(QQmlEngine &engine, const ScreenRegistry &screens,
                                             AppContext &context)
    : m_engine(engine)
    , m_screens(screens)
    , m_context(context) {}

QQuickItem *RegistryScreenFactory::createScreen(ScreenId id, const QVariant &args, QString &error) {
    const ScreenRegistry::Screen *screen = m_screens.find(id);
    if (!screen) {
        error = QStringLiteral("no view is registered for this screen");
        return nullptr;
    }
    QQmlComponent component(&m_engine, screen->view);
    // Checked before the state is made, so a view that fails to load never runs a state's
    // constructor.
    if (!component.isReady()) {
        error = component.errorString();
        return nullptr;
    }
    std::unique_ptr<QObject> state(screen->makeState(m_context, args));
    // The state has no parent yet; this keeps the QML engine from claiming and deleting it.
    QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
    // Declared after `state`, so on a failed return the view is destroyed first and its bindings
    // never outlive the state.
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{QStringLiteral("state"), QVariant::fromValue(state.get())}}));
    auto *item = qobject_cast<QQuickItem *>(view.get());
    if (!item) {
        error = view ? QStringLiteral("the view is not an Item") : component.errorString();
        return nullptr;
    }
    // Ownership passes to the view here. goBack relies on the state being a direct child.
    state.release()->setParent(item);
    return static_cast<QQuickItem *>(view.release());
}

bool RegistryScreenFactory::goBack(QQuickItem *view) {
    auto *state = view->findChild<ScreenState *>(QString(), Qt::FindDirectChildrenOnly);
    if (!state)
        return false;
    state->back();
    return true;
}

} // namespace tovira
