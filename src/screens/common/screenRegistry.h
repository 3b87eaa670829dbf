#pragma once
#include "appContext.h"
#include "quickNavigator.h"
#include "screenId.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <map>
#include <type_traits>

class QQmlEngine;

namespace tovira {

// Makes a screen's state; the navigator hands it to the view as its required property `state`.
using StateFactory = std::function<QObject *(AppContext &context, const QVariantMap &args)>;

// The factory of a state class built as State(context, args) or, when it takes no arguments,
// State(context).
template <typename State> StateFactory stateFactory() {
    return [](AppContext &context, const QVariantMap &args) -> QObject * {
        if constexpr (std::is_constructible_v<State, AppContext &, const QVariantMap &>)
            return new State(context, args);
        else
            return new State(context);
    };
}

// The address of a file of the Tovira QML module, e.g. "start/MyHomePage.qml".
QUrl moduleFileUrl(const QString &path);

// Which view and which state make each screen.
class ScreenRegistry {
public:
    struct Screen {
        QUrl view;
        StateFactory makeState;
    };

    // `viewPath` is a file of the Tovira module, e.g. "start/MyHomePage.qml".
    void add(ScreenId id, const QString &viewPath, StateFactory makeState);
    void add(ScreenId id, const QUrl &view, StateFactory makeState);
    const Screen *find(ScreenId id) const;
    QList<ScreenId> ids() const;

private:
    std::map<ScreenId, Screen> m_screens;
};

// Builds screens from a registry: the state first, then the view that receives it. The state
// becomes a child of its view, so both go together.
class RegistryScreenFactory final : public ScreenFactory {
public:
    RegistryScreenFactory(QQmlEngine &engine, const ScreenRegistry &screens, AppContext &context);
    QQuickItem *createScreen(ScreenId id, const QVariantMap &args, QString &error) override;

private:
    QQmlEngine &m_engine;
    const ScreenRegistry &m_screens;
    AppContext &m_context;
};

} // namespace tovira
