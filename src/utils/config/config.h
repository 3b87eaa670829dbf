#pragma once
#include "config/catalogueCache.h"
#include "config/saleInProgress.h"
#include "config/session.h"

#include <QObject>
#include <QString>

namespace tovira {

class Preferences;

// The keys of the device's preferences store.
namespace prefKeys {
inline const QString authKey = QStringLiteral("authKey");
inline const QString username = QStringLiteral("username");
inline const QString grid = QStringLiteral("grid");
inline const QString tapXPhoneDeviceId = QStringLiteral("tapXPhoneDeviceId");
inline const QString printBinded = QStringLiteral("printBinded");
} // namespace prefKeys

// The state the whole program shares, in three owners: the caches of back-office data (`catalogue`),
// the sale in progress (`sale`, priced from the catalogue) and who is signed in (`session`). The
// running program has one, made at start-up and handed to the screens; every test makes its own.
// Everything is touched on the UI thread only, so nothing is locked.
class Config : public QObject {
    Q_OBJECT
public:
    explicit Config(QObject *parent = nullptr);

    CatalogueCache catalogue;
    SaleInProgress sale{catalogue};
    Session session;

    // The preferences store, not owned; none until start-up has opened it.
    Preferences *prefs() const { return m_prefs; }
    void setPrefs(Preferences *store) { m_prefs = store; }

    // Empties the sale in progress; caches, session information and preferences stay.
    void clearCart() { sale.clear(); }

    // Stores a freshly loaded user: payment types, units and tax groups into the catalogue cache,
    // who is signed in into the session.
    void applyUser(const User &user);

    // What sign-out forgets besides the preferences: session information, the catalogue and
    // customer caches and the sale. Payment types, units and tax groups stay for the next user.
    void clearSignedInState();
    // Grows at every sign-out: an answer asked for under another count belongs to a session that
    // is gone and must not be stored.
    quint64 signOuts() const { return m_signOuts; }

private:
    Preferences *m_prefs = nullptr;
    quint64 m_signOuts = 0;
};

} // namespace tovira
