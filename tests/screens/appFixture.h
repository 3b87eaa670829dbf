#pragma once
#include "api/toviraApi.h"
#include "common/appContext.h"
#include "config/config.h"
#include "platform/connectivity.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/urlLauncher.h"
#include "settings/settings.h"

#include <utility>

namespace tovira {

// A fresh program context over the test doubles, one per test case. `context` records
// navigation and dialogs; withSeams() gives one that uses the real navigator and dialogs.
struct AppFixture {
    explicit AppFixture(Settings fixtureSettings = offlineSettings())
        : settings(std::move(fixtureSettings)) {}

    // The compiled settings with every host on a closed loopback port: nothing leaves the machine.
    static Settings offlineSettings() {
        Settings offline = Settings::compiledDefaults();
        const QUrl closed(QStringLiteral("http://127.0.0.1:1"));
        offline.apiBase = offline.cabinetUrl = offline.imageHost = offline.stockBase = offline.chatHost =
            closed;
        return offline;
    }

    Settings settings;
    Config config;
    ToviraAPI api{settings};
    MemoryPreferences preferences;
    FakeConnectivity connectivity;
    RecordingUrlLauncher urlLauncher;
    RecordingNavigator navigator;
    RecordingDialogs dialogs;
    AppContext context{config, api, settings, &preferences, connectivity, urlLauncher, navigator, dialogs};

    AppContext withSeams(Navigator &realNavigator, Dialogs &realDialogs) {
        return {config, api, settings, &preferences, connectivity, urlLauncher, realNavigator, realDialogs};
    }
};

} // namespace tovira
