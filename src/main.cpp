#include "config.h"
#include "connectivity.h"
#include "preferences.h"
#include "screens.h"
#include "selfTest.h"
#include "settings.h"
#include "shell.h"
#include "toviraApi.h"
#include "urlLauncher.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>
#include <cstring>
#include <memory>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;

namespace {

bool hasFlag(int argc, char **argv, const char *flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    return false;
}

// The device's store; when its file cannot be used, a store in memory, so that signing in still
// works for this session (routing then finds no user and shows the sign-in screen).
std::unique_ptr<Preferences> openDeviceStore() {
    const QFileInfo file(SettingsPreferences::defaultPath());
    const bool usable =
        file.exists() ? file.isReadable() && file.isWritable() : QFileInfo(file.path()).isWritable();
    if (usable)
        return std::make_unique<SettingsPreferences>(file.filePath());
    qWarning().noquote() << "The preferences store" << file.filePath()
                         << "cannot be used; this session keeps its preferences in memory";
    return std::make_unique<MemoryPreferences>();
}

} // namespace

int main(int argc, char *argv[]) {
    const bool selfTest = hasFlag(argc, argv, "--self-test");
    if (selfTest && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tovira"));
    QGuiApplication::setApplicationName(QStringLiteral("tovira"));
    QTextStream errors(stderr);

    const Settings settings = Settings::load();
    if (const auto unsafe = settings.unsafeHostError()) {
        errors << *unsafe << '\n';
        return 2;
    }

    QQmlEngine engine;
    const ScreenRegistry screens = productionScreens();
    if (selfTest)
        return runSelfTest(engine, screens, settings, errors);

    Config config;
    ToviraAPI api(settings);
    const std::unique_ptr<Preferences> store = openDeviceStore();
    SystemConnectivity connectivity;
    DesktopUrlLauncher urlLauncher;

    Shell shell(engine);
    QString loadErrors;
    if (!shell.load(loadErrors)) {
        errors << loadErrors << '\n';
        return 1;
    }
    AppContext context{config,       api,         settings,          store.get(),
                       connectivity, urlLauncher, shell.navigator(), shell.dialogs()};
    shell.attach(screens, context);
    QObject::connect(&shell.navigator(), &QuickNavigator::leaveRequested, &app, &QCoreApplication::quit);

    shell.navigator().replaceAll(ScreenId::Start);
    return app.exec();
}
