#pragma once
#include "api/toviraApi.h"
#include "backoffice/backOfficeServer.h"
#include "common/appContext.h"
#include "config/config.h"
#include "dashboard/dashBoardActivityState.h"
#include "platform/connectivity.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/urlLauncher.h"
#include "screens/appFixture.h"
#include "settings/settings.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>

namespace tovira {

// The back-office operations the client asked for, in the order sent ("catalog/catalog").
class RequestLog final : public QNetworkAccessManager {
public:
    QStringList operations;
    QList<QUrl> urls; // every request's full address, token included

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        static const QString apiPrefix = QStringLiteral("/1.0/");
        const QString path = request.url().path();
        const qsizetype at = path.indexOf(apiPrefix);
        operations.append(at < 0 ? path : path.mid(at + apiPrefix.size()));
        urls.append(request.url());
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// A network link that each test switches at will; `up` is asked at every check.
class SwitchableConnectivity final : public Connectivity {
public:
    QCoro::Task<ConnectionType> connectionType() override {
        ++asked;
        co_return up() ? ConnectionType::Wifi : ConnectionType::None;
    }

    std::function<bool()> up = [] { return true; };
    int asked = 0;
};

// The program's context over the doubles, its back-office client aimed at `apiBase` and recording
// what it sends, the preferences store open as after start-up.
struct TillFixture {
    explicit TillFixture(const QUrl &apiBase)
        : settings(settingsFor(apiBase)) {
        config.setPrefs(&preferences);
    }

    // The compiled settings with the demo account of the local back office, every host closed but
    // the back office's.
    static Settings baseSettings() {
        Settings base = AppFixture::offlineSettings();
        base.demoEmail = QStringLiteral("demo@kasa.test.ua");
        // Distinctive, so a check of the console for it cannot match a number by chance.
        base.demoPassword = QStringLiteral("kasa-pass-4321");
        base.requestTimeoutMs = 10000;
        return base;
    }

    std::unique_ptr<DashBoardActivityState> dashboard(bool reload) {
        return std::make_unique<DashBoardActivityState>(context, DashBoardArgs{.reload = reload});
    }

    Settings settings;
    RequestLog network;
    Config config;
    ToviraAPI api{settings, &network};
    MemoryPreferences preferences;
    SwitchableConnectivity connectivity;
    RecordingUrlLauncher urlLauncher;
    RecordingNavigator navigator;
    RecordingDialogs dialogs;
    AppContext context{config, api, settings, &preferences, connectivity, urlLauncher, navigator, dialogs};

private:
    static Settings settingsFor(const QUrl &apiBase) {
        Settings pointed = baseSettings();
        // The local back office also serves the product pictures.
        pointed.apiBase = pointed.imageHost = apiBase;
        return pointed;
    }
};

// The local back office with its demo shop in-process on a free loopback port, and a till that
// talks to it.
// Gives the tax group `groupId` of the loaded user another excise rate, as a later user load would.
inline void setExciseRate(Config &config, const QString &groupId, const QString &rate) {
    User user;
    user.units = config.catalogue.units();
    user.tax_groups = config.catalogue.taxGroups();
    for (TaxGroup &group : user.tax_groups)
        if (group.group_id == groupId)
            group.excise_prc = rate;
    config.catalogue.applyUser(user);
}

class DashboardFixture {
public:
    DashboardFixture()
        : DashboardFixture(backoffice::BackOfficeOptions::fromSettings(TillFixture::baseSettings())) {}
    explicit DashboardFixture(backoffice::BackOfficeOptions options)
        : server(std::move(options))
        , till(listening(server)) {}

    // Signs the demo cashier in, as the sign-in screen does: a key and "username" stored.
    bool signIn() {
        const QString result = QCoro::waitFor(
            till.api.login(till.preferences, till.settings.demoEmail, till.settings.demoPassword));
        till.network.operations.clear();
        return result == u"1";
    }

    // A dashboard opened with reload, once its user and catalogue are in; nullptr when they do not come.
    std::unique_ptr<DashBoardActivityState> openLoaded() {
        auto state = till.dashboard(true);
        state->start();
        const bool loaded = QTest::qWaitFor(
            [&] { return !state->loading() && !till.config.session.cashierName().isEmpty(); });
        return loaded ? std::move(state) : nullptr;
    }

    // The cached product of that name, or nullptr.
    const Product *product(const QString &name) const {
        for (const auto &[code, product] : till.config.catalogue.products())
            if (product.name == name)
                return &product;
        return nullptr;
    }

    backoffice::BackOfficeServer server;
    TillFixture till;

private:
    static QUrl listening(backoffice::BackOfficeServer &server) {
        server.listen(0);
        return server.baseUrl();
    }
};

} // namespace tovira
