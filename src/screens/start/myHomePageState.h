#pragma once
#include "common/screenState.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

namespace tovira {

class Config;
class Preferences;

// Makes `store` the program's preferences handle (config.prefs). True when there is a store;
// false leaves config.prefs empty.
QCoro::Task<bool> initSharedPreference(Config &config, Preferences *store);

// The start page. It decides once where the cashier lands: the dashboard of the user stored on
// the device, or the sign-in screen. It asks neither the network nor the back office.
class MyHomePageState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
public:
    explicit MyHomePageState(AppContext &context, QObject *parent = nullptr);

    // Starts the routing; the view calls it as soon as it exists. Later calls do nothing.
    Q_INVOKABLE void start();

    // Opens the preferences store, puts the stored authorisation key into the back-office client
    // and replaces the whole stack by the next screen, so that back leaves the application.
    QCoro::Task<> route();

private:
    bool m_started = false;
};

} // namespace tovira
