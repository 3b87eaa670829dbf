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
class SaleJournal;
class CardLedger;
class CashJournal;
class AcquiringFlows;
class ReceiptPrinting;
class DeviceSettingsStore;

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
    // The record of the sales sent to the back office (the application's data folder); a till
    // without one sends no sale.
    SaleJournal *saleJournal = nullptr;
    // Every card request to a terminal or an acquiring app; a till without one takes no card.
    CardLedger *cardLedger = nullptr;
    // The record of the cash deposits and withdrawals sent; a till without one sends none.
    CashJournal *cashJournal = nullptr;
    // The card flows of the acquiring modules; none: such a sale is not taken.
    AcquiringFlows *acquiring = nullptr;
    // The receipt printing; none: the completion screen prints nothing.
    ReceiptPrinting *receipt = nullptr;
    // The printer, terminal and bridge set on "Пристрої"; none: that screen cannot save.
    DeviceSettingsStore *devices = nullptr;
};

} // namespace tovira
