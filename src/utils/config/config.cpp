#include "config/config.h"

namespace tovira {

Config::Config(QObject *parent)
    : QObject(parent) {
    // Lines of goods that left the catalogue leave the sale once, when the catalogue changes.
    connect(&catalogue, &CatalogueCache::productsChanged, &sale, &SaleInProgress::catalogueChanged);
}

void Config::applyUser(const User &user) {
    catalogue.applyUser(user);
    session.apply(user);
}

void Config::clearSignedInState() {
    ++m_signOuts;
    clearCart();
    session.clear();
    catalogue.clearSignedInData();
}

} // namespace tovira
