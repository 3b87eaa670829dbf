#pragma once
#include "backoffice/backOfficeServer.h"
#include "screens/appFixture.h"

namespace tovira {

// The local back office in-process on a free loopback port, with its demo accounts, and a fresh program
// context whose back-office client talks to it. The preferences store is open, as after start-up.
class LoginFixture {
public:
    // `requestTimeoutMs`: how long the client waits for an answer; generous by default, so that a test
    // that holds an answer back for a while still gets it on a busy machine.
    explicit LoginFixture(int requestTimeoutMs = 10000)
        : server(backoffice::BackOfficeOptions::fromSettings(baseSettings()))
        , app(pointedAt(server, requestTimeoutMs)) {
        app.config.setPrefs(&app.preferences);
    }

    // The accounts of the demo organisation (the back office seeds them from the same settings).
    static Settings baseSettings() {
        Settings settings = AppFixture::offlineSettings();
        settings.demoEmail = QStringLiteral("demo@kasa.test.ua");
        settings.demoPassword = QStringLiteral("4321");
        return settings;
    }
    static inline const QString noCashEmail = QStringLiteral("nocash@tovira.shop");

    bool listening() const { return server.baseUrl().port() > 0; }

    backoffice::BackOfficeServer server;
    AppFixture app;

private:
    static Settings pointedAt(backoffice::BackOfficeServer &server, int requestTimeoutMs) {
        server.listen(0);
        Settings settings = baseSettings();
        settings.apiBase = server.baseUrl();
        settings.requestTimeoutMs = requestTimeoutMs;
        return settings;
    }
};

} // namespace tovira
