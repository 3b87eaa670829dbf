#pragma once
#include "api/hs256Check.h"
#include "api/toviraApi.h"
#include "settings/settings.h"
#include "support/scriptedHttpServer.h"

#include <QCoroTask>
#include <memory>

namespace tovira::test {

inline const QByteArray testSecret = "t3stsecret0for0the0client00042";

// A client pointed at a scripted back office on a loopback port.
struct ApiFixture {
    ScriptedHttpServer server;
    Settings settings = settingsFor(server);
    ToviraAPI client{settings};

    static Settings settingsFor(const ScriptedHttpServer &server) {
        Settings s = Settings::compiledDefaults();
        s.apiBase = server.baseUrl();
        s.secret = testSecret;
        return s;
    }

    ApiResult call(const QString &path, const boost::json::value &params = boost::json::object(),
                   json::KeyOrder order = json::KeyOrder::Sorted) {
        return QCoro::waitFor(client.api(path, params, order));
    }

    // The claims text of the n-th request, or empty when its token does not verify.
    QByteArray sentClaims(qsizetype n) const {
        const auto token =
            verifyHs256(server.requests().at(n).queryValue(QStringLiteral("j")).toLatin1(), testSecret);
        return token ? token->claims : QByteArray();
    }

    QStringList sentPaths() const {
        QStringList paths;
        for (const RecordedRequest &request : server.requests())
            paths.append(request.path);
        return paths;
    }
};

} // namespace tovira::test
