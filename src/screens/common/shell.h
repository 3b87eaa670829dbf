#pragma once
#include "common/screenRegistry.h"
#include "platform/quickDialogs.h"
#include "platform/quickNavigator.h"

#include <QString>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace tovira {

// The main window (common/Main.qml) with its screen stack, and the navigator and dialogs over it.
// Used by main.cpp, the self-test, the screen tour and the tests that load real views.
class Shell {
public:
    explicit Shell(QQmlEngine &engine);
    ~Shell();
    Shell(const Shell &) = delete;
    Shell &operator=(const Shell &) = delete;

    // Creates the main window; false with the QML errors in `errors`.
    bool load(QString &errors);
    // From now on screens are built from `screens` with `context`; both must outlive the shell.
    void attach(const ScreenRegistry &screens, AppContext &context);

    QuickNavigator &navigator() { return *m_navigator; }
    QuickDialogs &dialogs() { return *m_dialogs; }
    QQuickWindow *window() const;
    QQuickItem *stack() const;

private:
    QQmlEngine &m_engine;
    std::unique_ptr<QuickNavigator> m_navigator;
    std::unique_ptr<QObject> m_window;
    std::unique_ptr<QuickDialogs> m_dialogs;
    std::unique_ptr<RegistryScreenFactory> m_factory;
};

// The main window and the two dialog views, for loading checks.
QUrl mainWindowView();
QUrl oneButtonDialogView();
QUrl twoButtonDialogView();

} // namespace tovira
