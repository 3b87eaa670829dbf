/*
 * Loads the QML views against test doubles and turns whatever fails into a list of texts, one per
 * line on the error stream. The window comes first, because the dialogs need its content item as
 * their parent; the screens then go through the registry's factory one by one. Warnings gathered
 * along the way count as failures too, so the result is 0 only when both kinds are absent.
 */
#include "common/selfTest.h"
#include "api/toviraApi.h"
#include "common/qmlWarnings.h"
#include "common/shell.h"
#include "config/config.h"
#include "platform/connectivity.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/quickDialogs.h"
#include "platform/urlLauncher.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

namespace tovira {

namespace {

QString checkDialog(QQmlEngine &engine, const QUrl &view, QQuickWindow *window) {
    QQmlComponent component(&engine, view);
    // Declared before the dialog, which is given a pointer to it, so the dialog is destroyed
    // first.
    DialogReply reply({});
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())},
         {QStringLiteral("reply"), QVariant::fromValue(&reply)}}));
    return dialog ? QString() : component.errorString();
}

} // namespace

int runSelfTest(QQmlEngine &engine, const ScreenRegistry &screens, const Settings &settings,
                QTextStream &errors) {
    const QmlWarnings qmlWarnings;
    QStringList failures;

    Config config;
    ToviraAPI api(settings);
    MemoryPreferences preferences;
    FakeConnectivity offline;
    offline.type = ConnectionType::None;
    RecordingUrlLauncher urlLauncher;
    RecordingNavigator navigator;
    RecordingDialogs dialogs;
    AppContext context{config, api, settings, &preferences, offline, urlLauncher, navigator, dialogs};

    Shell shell(engine);
    QString error;
    // Without a window the screens and dialogs are skipped, but the warnings are still reported.
    if (!shell.load(error)) {
        failures.append(QStringLiteral("Main.qml: ") + error);
    } else {
        RegistryScreenFactory factory(engine, screens, context);
        for (const ScreenId id : screens.ids()) {
            // The view dies at the end of each pass, so no two screens are alive together.
            std::unique_ptr<QQuickItem> view(factory.createScreen(id, {}, error));
            if (!view)
                failures.append(screenName(id) + QStringLiteral(": ") + error);
        }
        for (const QUrl &dialog : {oneButtonDialogView(), twoButtonDialogView()})
            if (const QString dialogError = checkDialog(engine, dialog, shell.window());
                !dialogError.isEmpty())
                failures.append(dialog.fileName() + QStringLiteral(": ") + dialogError);
    }
    // Lets work queued while loading run now, so that its warnings are in before messages() is
    // read.
    QCoreApplication::processEvents();

    failures += qmlWarnings.messages();
    for (const QString &failure : failures)
        errors << failure << '\n';
    errors.flush();
    return failures.isEmpty() ? 0 : 1;
}

} // namespace tovira
