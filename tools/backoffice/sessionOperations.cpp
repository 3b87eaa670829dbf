// Session operations: a device obtains its authorisation key, a cashier signs in and out under it,
// and the till loads the signed-in user.
#include "backoffice/accountRecords.h"
#include "backoffice/authKeys.h"
#include "backoffice/database.h"
#include "backoffice/operationTable.h"
#include "backoffice/passwords.h"

#include <QSqlQuery>

namespace tovira::backoffice {

namespace {

// Both failures in signIn answer with this one text, so the reply does not tell an unknown e-mail
// from a wrong password.
const QString kWrongCredentials = QStringLiteral("Невірний e-mail або пароль");

// Gives nothing when q is not an object, the member is absent or its value is not a string. An
// empty string still counts as present: "" comes back as an empty QString, not as nullopt.
std::optional<QString> textMember(const boost::json::value &q, const char *name) {
    const auto *object = q.if_object();
    const auto *member = object ? object->if_contains(name) : nullptr;
    if (!member || !member->is_string())
        return std::nullopt;
    // The length is passed along, so a text with a zero character inside is not cut short there.
    return QString::fromUtf8(member->get_string().data(), qsizetype(member->get_string().size()));
}

Outcome issueAuthKey(const Call &call) {
    if (!call.q.is_object())
        return Outcome::refusal(QStringLiteral("users/incert_users expects \"q\" to be an object"));
    return Outcome::success(jsonText(AuthKeys(call.db).issue()));
}

// password is the salted digest from the accounts table, to be checked with passwordMatches and
// not with ==.
struct StoredAccount {
    qint64 id;
    QString password;
};

// The email column is UNIQUE COLLATE NOCASE, so at most one row matches and the case of ASCII
// letters does not matter.
std::optional<StoredAccount> accountByEmail(const Database &db, const QString &email) {
    QSqlQuery query = db.run(QStringLiteral("SELECT id, password FROM accounts WHERE email = ?"), {email});
    if (!query.next())
        return std::nullopt;
    return StoredAccount{query.value(0).toLongLong(), query.value(1).toString()};
}

Outcome signIn(const Call &call) {
    const auto email = textMember(call.q, "email");
    const auto password = textMember(call.q, "password");
    if (!email || !password)
        return Outcome::refusal(
            QStringLiteral("users/account_login expects \"q\" {\"email\", \"password\"} as texts"));
    const auto account = accountByEmail(call.db, *email);
    if (!account) {
        // Spend the same effort as for a known e-mail, so timing does not reveal which e-mails exist.
        hashPassword(*password);
        return Outcome::refusal(kWrongCredentials);
    }
    if (!passwordMatches(*password, account->password))
        return Outcome::refusal(kWrongCredentials);
    // Reached only after the password has matched; the key the call came with is tied to the
    // account here, and signedInUser later finds the account through that key.
    AuthKeys(call.db).signIn(call.authKey, account->id);
    return Outcome::success(1);
}

Outcome signedInUser(const Call &call) {
    if (!call.q.is_object())
        return Outcome::refusal(QStringLiteral("users/get_user_by_token expects \"q\" to be an object"));
    const auto accountId = AuthKeys(call.db).signedInAccount(call.authKey);
    // A key with no account and an account with no record both end as an empty user, hence the
    // single refusal below.
    const auto user = accountId ? userRecord(call.db, *accountId) : std::nullopt;
    if (!user)
        return Outcome::refusal(notSignedInRefusal());
    return Outcome::success(*user);
}

Outcome signOut(const Call &call) {
    const auto *text = call.q.if_string();
    // Null, {} and "x" are all refused here, before the key's sign-in is touched.
    if (!text || !text->empty())
        return Outcome::refusal(QStringLiteral("users/account_logout expects \"q\" to be the empty text"));
    AuthKeys(call.db).signOut(call.authKey);
    return Outcome::success(1);
}

} // namespace

void addSessionOperations(OperationTable &table) {
    // A device calling this has no key yet, so none can be demanded; the other three work on the
    // caller's key.
    table.add(QStringLiteral("users/incert_users"), KeyRule::NotNeeded, issueAuthKey, Effect::Changes);
    table.add(QStringLiteral("users/account_login"), KeyRule::Required, signIn, Effect::Changes);
    table.add(QStringLiteral("users/get_user_by_token"), KeyRule::Required, signedInUser);
    table.add(QStringLiteral("users/account_logout"), KeyRule::Required, signOut, Effect::Changes);
}

} // namespace tovira::backoffice
