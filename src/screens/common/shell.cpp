#include "common/shell.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace tovira {

QUrl mainWindowView() {
    return moduleFileUrl(QStringLiteral("common/Main.qml"));
}
QUrl oneButtonDialogView() {
    return moduleFileUrl(QStringLiteral("common/OneButtonDialog.qml"));
}
QUrl twoButtonDialogView() {
    return moduleFileUrl(QStringLiteral("common/TwoButtonDialog.qml"));
}

Shell::Shell(QQmlEngine &engine)
    : m_engine(engine)
    , m_navigator(std::make_unique<QuickNavigator>())
    , m_dialogs(std::make_unique<QuickDialogs>(oneButtonDialogView(), twoButtonDialogView())) {
    // Qt 6.4 does not look for modules under the resource prefix they are built into.
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

// Dialogs first, then the window; the views, owned by the navigator, go last, once the stack that
// showed them has let them go.
Shell::~Shell() {
    m_dialogs.reset();
    m_window.reset();
    m_navigator.reset();
}

bool Shell::load(QString &errors) {
    QQmlComponent component(&m_engine, mainWindowView());
    m_window.reset(component.createWithInitialProperties(
        {{QStringLiteral("navigator"), QVariant::fromValue(m_navigator.get())}}));
    if (!window() || !stack()) {
        errors =
            component.isError() ? component.errorString() : QStringLiteral("Main.qml has no screen stack");
        m_window.reset();
        return false;
    }
    m_dialogs->attach(m_engine, window());
    return true;
}

void Shell::attach(const ScreenRegistry &screens, AppContext &context) {
    m_factory = std::make_unique<RegistryScreenFactory>(m_engine, screens, context);
    m_navigator->useFactory(*m_factory);
}

QQuickWindow *Shell::window() const {
    return qobject_cast<QQuickWindow *>(m_window.get());
}

QQuickItem *Shell::stack() const {
    return m_window ? m_navigator->stack() : nullptr;
}

} // namespace tovira
