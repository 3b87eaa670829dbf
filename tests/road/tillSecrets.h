#pragma once
// What a till signed in to the local back office must never write to the console, read from what
// actually went on the wire, and the check that the console of a road test holds none of it.
#include "api/hs256Check.h"
#include "fixtures/tillFixture.h"
#include "platform/terminalAppChannel.h"
#include "support/secretWatch.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace tovira::test {

// The claims of every request's token, each checked against the signing secret.
inline QList<QJsonObject> signedClaims(const TillFixture &till, bool &allSigned) {
    QList<QJsonObject> claims;
    allSigned = true;
    for (const QUrl &url : till.network.urls) {
        const QByteArray token = QUrlQuery(url).queryItemValue(QStringLiteral("j")).toLatin1();
        const std::optional<Hs256Token> verified = verifyHs256(token, till.settings.secret);
        allSigned = allSigned && verified;
        if (verified)
            claims << QJsonDocument::fromJson(verified->claims).object();
    }
    return claims;
}

inline QList<Secret> tillSecrets(const TillFixture &till) {
    QList<Secret> secrets{
        {QStringLiteral("signing secret"), QString::fromLatin1(till.settings.secret)},
        {QStringLiteral("authorisation key"),
         till.preferences.getString(QStringLiteral("authKey")).value_or("")},
        {QStringLiteral("password"), till.settings.demoPassword},
    };
    for (const QUrl &url : till.network.urls) {
        const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("j"));
        secrets << Secret{QStringLiteral("token of ") + url.path(), token}
                << Secret{QStringLiteral("token signature of ") + url.path(), token.section(u'.', 2)};
    }
    return secrets;
}

// Fails unless the watch saw the program's own lines, the secrets are the ones that went on the
// wire (every token signed with the secret, the key and the password inside tokens), and no line
// holds any of them.
inline void verifyNoSecretLogged(const SecretWatch &watch, const TillFixture &till) {
    QVERIFY2(watch.programLines() > 0, "the console capture saw none of the program's lines");
    QVERIFY(!till.network.urls.isEmpty());
    bool allSigned = false;
    const QList<QJsonObject> claims = signedClaims(till, allSigned);
    QVERIFY2(allSigned, "a token on the wire was not signed with the settings' secret");
    const QList<Secret> secrets = tillSecrets(till);
    for (const Secret &secret : secrets)
        QVERIFY2(!secret.value.isEmpty(), qPrintable(secret.what));
    const auto carried = [&](const QString &claim, const QString &value) {
        for (const QJsonObject &claimSet : claims)
            if (claimSet.value(claim).toString() == value ||
                claimSet.value(QStringLiteral("q")).toObject().value(claim).toString() == value)
                return true;
        return false;
    };
    QVERIFY2(carried(QStringLiteral("auth_key"), secrets[1].value), "the stored key went on no request");
    QVERIFY2(carried(QStringLiteral("password"), secrets[2].value), "the password went on no request");
    const QStringList leaks = watch.leaks(secrets);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
}

// Every token handed to the acquiring apps' host through the channel: the payment tokens and the
// connection token of a bound device. The till passes them on and keeps none of them.
inline QList<Secret> channelTokens(const QList<FakeTerminalAppChannel::Call> &calls) {
    QList<Secret> tokens;
    for (const FakeTerminalAppChannel::Call &call : calls)
        for (auto argument = call.arguments.cbegin(); argument != call.arguments.cend(); ++argument)
            // The invoice is the ledger's digest of the payment token: the one argument that is no secret.
            if (argument.value() && !argument.value()->isEmpty() &&
                argument.key() != terminalApp::invoiceArgument)
                tokens << Secret{argument.key() + QStringLiteral(" of ") + call.method, *argument.value()};
    return tokens;
}

// "what in where" for every secret found outside the console: in a file the till wrote under
// `folder`, in a stored preference, or in a text a dialog showed.
inline QStringList secretsKept(const QList<Secret> &secrets, const QString &folder,
                               const MemoryPreferences &preferences, const RecordingDialogs &dialogs) {
    QList<std::pair<QString, QString>> places; // where, what it holds
    for (QDirIterator file(folder, QDir::Files, QDirIterator::Subdirectories); file.hasNext();) {
        QFile written(file.next());
        if (written.open(QIODevice::ReadOnly))
            places.append(
                {QStringLiteral("the file ") + written.fileName(), QString::fromUtf8(written.readAll())});
    }
    for (auto stored = preferences.values.cbegin(); stored != preferences.values.cend(); ++stored)
        places.append({QStringLiteral("the preference ") + stored.key(), stored.value()});
    for (const RecordingDialogs::Shown &shown : dialogs.shown)
        places.append({QStringLiteral("the dialog ") + shown.title, shown.title + u'\n' + shown.message});
    QStringList found;
    for (const auto &[where, text] : places)
        for (const Secret &secret : secrets)
            if (!secret.value.isEmpty() && text.contains(secret.value))
                found << secret.what + QStringLiteral(" in ") + where;
    return found;
}

// Fails when a token the channel was handed is in a console line, a file the till wrote under
// `folder`, a stored preference or a dialog's text.
inline void verifyNoChannelTokenKept(const SecretWatch &watch,
                                     const QList<FakeTerminalAppChannel::Call> &calls, const QString &folder,
                                     const TillFixture &till) {
    QVERIFY2(watch.programLines() > 0, "the console capture saw none of the program's lines");
    const QList<Secret> tokens = channelTokens(calls);
    const QStringList found =
        watch.leaks(tokens) + secretsKept(tokens, folder, till.preferences, till.dialogs);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

} // namespace tovira::test
