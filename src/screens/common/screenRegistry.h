#pragma once
#include "common/appContext.h"
#include "common/screenArgs.h"
#include "platform/quickNavigator.h"
#include "platform/screenId.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <map>
#include <type_traits>

class QQmlEngine;

namespace tovira {

// Makes a screen's state; the navigator hands it to the view as its required property `state`.
using StateFactory = std::function<QObject *(AppContext &context, const QVariant &args)>;

// The factory of the state of screen `id`: State(context, args) with the screen's typed args, or
// State(context) for a screen without args. A state that takes other args does not compile.
template <ScreenId id, typename State> StateFactory stateFactory() {
    using Args = ScreenArgsOf<id>;
    if constexpr (std::is_same_v<Args, NoArgs>)
        static_assert(std::is_constructible_v<State, AppContext &>, "the state takes no args");
    else
        static_assert(std::is_constructible_v<State, AppContext &, const Args &>, "the state takes its args");
    return [](AppContext &context, const QVariant &args) -> QObject * {
        if constexpr (std::is_same_v<Args, NoArgs>)
            return new State(context);
        else
            return new State(context, screenArgsOf<Args>(id, args));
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
    // The screen `id` made of the module's view file and State, checked against its typed args.
    template <ScreenId id, typename State> void add(const QString &viewPath) {
        add(id, viewPath, stateFactory<id, State>());
    }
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
    QQuickItem *createScreen(ScreenId id, const QVariant &args, QString &error) override;
    // The view's state goes back as its title bar arrow does, warnings included.
    bool goBack(QQuickItem *view) override;

private:
    QQmlEngine &m_engine;
    const ScreenRegistry &m_screens;
    AppContext &m_context;
};

} // namespace tovira
