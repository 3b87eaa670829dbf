#pragma once

namespace tovira {

class Config;
class ToviraAPI;
struct Settings;
class Preferences;
class Connectivity;
class UrlLauncher;
class Navigator;
class Dialogs;

// What every screen state is built with: the shared state, the back-office client, the settings and
// the device seams. The running program makes one in main.cpp from the production seams; tests
// make theirs from the doubles. Everything referred to outlives every screen.
struct AppContext {
    Config &config;
    ToviraAPI &api;
    const Settings &settings;
    // The device's preferences store as main opened it, null when it could not be opened. Start-up
    // hands it to config.prefs, which is what screens read and write.
    Preferences *preferences;
    Connectivity &connectivity;
    UrlLauncher &urlLauncher;
    Navigator &navigator;
    Dialogs &dialogs;
};

} // namespace tovira
