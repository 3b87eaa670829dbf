#pragma once
// Pages of stock movements as the stock service answers them, from a scripted service.
#include "fixtures/fixtureSettings.h"
#include "support/scriptedHttpServer.h"

#include <QByteArray>
#include <QStringList>

namespace tovira::test {

// An answer of `count` sales on `day` ("yyyy-MM-dd"), the latest first.
inline QByteArray stockPage(int count, const QString &day) {
    QStringList moves;
    for (int i = 0; i < count; ++i)
        moves.append(QStringLiteral(
                         R"({"quantity":"1","type":"2","sale_u_id":"%1","created_date_time":"%2 %3:00:00"})")
                         .arg(day + u'-' + QString::number(i), day)
                         .arg(20 - i % 20, 2, 10, QLatin1Char('0')));
    return QStringLiteral(R"({"data":[%1]})").arg(moves.join(u',')).toUtf8();
}

// The service refusing: an answer without "data".
inline ScriptedResponse stockRefusal() {
    return ScriptedResponse::json(R"({"error":"busy"})", 503);
}

// The "offset" of every request the service was sent, in order.
inline QStringList askedOffsets(const ScriptedHttpServer &stock) {
    QStringList offsets;
    for (const RecordedRequest &request : stock.requests())
        offsets.append(request.queryValue(QStringLiteral("offset")));
    return offsets;
}

// Settings that send nothing anywhere but to `stock`, the stock service.
inline Settings stockAt(const ScriptedHttpServer &stock) {
    Settings settings = fixtures::offlineSettings();
    settings.stockBase = stock.baseUrl();
    return settings;
}

} // namespace tovira::test
