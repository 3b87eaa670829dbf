#pragma once
#include "account.h"
#include "catalogue.h"
#include "orderedMap.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tovira {

class CatalogueIndex;
class Preferences;

// The keys of the device's preferences store.
namespace prefKeys {
inline const QString authKey = QStringLiteral("authKey");
inline const QString username = QStringLiteral("username");
inline const QString grid = QStringLiteral("grid");
inline const QString tapXPhoneDeviceId = QStringLiteral("tapXPhoneDeviceId");
inline const QString printBinded = QStringLiteral("printBinded");
} // namespace prefKeys

// The state the whole program shares: the sale in progress, the caches of back-office data and the
// session information. The running program has one, made at start-up and handed to the screens;
// every test makes its own. Everything is touched on the UI thread only, so nothing is locked.
class Config : public QObject {
    Q_OBJECT
public:
    explicit Config(QObject *parent = nullptr);

    // The preferences store, not owned; none until start-up has opened it.
    Preferences *prefs = nullptr;

    // Sale in progress.
    OrderedMap<QString, QString> cart;             // product code -> quantity as decimal text
    OrderedMap<QString, double> productDiscount;   // product code -> line discount, money
    OrderedMap<QString, QStringList> exciseLabels; // product code -> labels in scanning order
    std::optional<Customer> selectedCustomer;
    bool isRefund = false;
    QString refundFrom;       // guid of the check being refunded
    QString refundFromFiscal; // its fiscal number
    QString refundFromRnn;    // acquirer transaction id of its card payment
    const QString currencyLabel = QStringLiteral("грн");

    // Caches of back-office data.
    OrderedMap<QString, Product> products; // by code, in the back office's order
    // The search index over `products`, built off the UI thread with them and replaced with them
    // (replaceProductCache, currentProductIndex); none until a catalogue is loaded. Whoever changes
    // `products` in any other way resets it, so that the next screen builds it again.
    std::shared_ptr<const CatalogueIndex> productIndex;
    QList<Category> categories; // "Всі" first, then the received ones
    OrderedMap<QString, Category> categoriesMap;
    OrderedMap<QString, Customer> customers;
    // "1".."n" -> label, id, fiscal, code, module of the user's n-th payment type.
    OrderedMap<QString, QStringList> paymentTypes{{QStringLiteral("1"), cashPaymentType()}};
    QList<Unit> units;
    OrderedMap<QString, Unit> unitsMap; // by units_code
    QList<TaxGroup> taxGroups;
    OrderedMap<QString, TaxGroup> taxGroupsMap; // by group_id

    // Session information, all "" until a user is loaded.
    QString cashierName;
    QString userId;
    QString orgId;
    QString terminalNo;
    QString terminalLabel;
    QString terminalAddress;
    QString fiscalMode;

    // Empties the sale in progress; caches, session information and preferences stay.
    void clearCart();

    // Stores a freshly loaded user: payment types "1".."n" written over the old ones (higher keys
    // stay), units and tax groups replaced, session information set.
    void applyUser(const User &user);

    // What sign-out forgets besides the preferences: session information, the catalogue and
    // customer caches and the sale. Payment types, units and tax groups stay for the next user.
    void clearSignedInState();

    // The entry "1" before any user is loaded: four texts, no module.
    static QStringList cashPaymentType();

signals:
    // The cart's content changed; emitted by clearCart and by whoever edits the cart.
    void cartChanged();
};

} // namespace tovira
