#pragma once
#include "appContext.h"
#include "config.h"
#include "connectivity.h"
#include "dialogs.h"
#include "navigator.h"
#include "preferences.h"
#include "settings.h"
#include "toviraApi.h"
#include "urlLauncher.h"

namespace tovira {

// A fresh program context over the test doubles, one per test case. `context` records
// navigation and dialogs; withSeams() gives one that uses the real navigator and dialogs.
struct AppFixture {
    Settings settings = Settings::compiledDefaults();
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
