/*
 * Holds the back-office data in ordered maps and announces changes to goods, categories and
 * customers by signals. Changes to the goods go through productsWritten, which keeps the
 * generation and the signal together; the search index is stamped with that generation when set.
 * Loading a user refills payment types, units and tax groups without a signal, and sign-out
 * empties the rest.
 */
#include "config/catalogueCache.h"

#include "text/numberText.h"

#include <utility>

namespace tovira {

namespace {

const QString allGoodsName = QStringLiteral("Всі");

} // namespace

CatalogueCache::CatalogueCache(QObject *parent)
    : QObject(parent) {}

QStringList CatalogueCache::cashPaymentType() {
    return {QStringLiteral("Готівка"), QStringLiteral("cash"), QStringLiteral("0"), QStringLiteral("0")};
}

// The generation moves before the signal, so a directly connected slot already sees the old index
// as stale.
void CatalogueCache::productsWritten() {
    ++m_generation;
    emit productsChanged();
}

ProductCache CatalogueCache::replaceProducts(ProductCache &&fresh) {
    ProductCache previous = std::exchange(m_products, std::move(fresh));
    productsWritten();
    return previous;
}

void CatalogueCache::putProduct(const Product &product) {
    m_products.insert(product.code, product);
    productsWritten();
}

// Removing an unknown code changes nothing, so the index stays current and no signal goes out.
void CatalogueCache::removeProduct(const QString &code) {
    if (m_products.remove(code))
        productsWritten();
}

// The stamp is the generation at this moment, not at the start of the build, so `index` must match
// the goods as they are now.
void CatalogueCache::setProductIndex(std::shared_ptr<const CatalogueIndex> index) {
    m_index = std::move(index);
    m_indexGeneration = m_generation;
}

// Loaded but without categories still gives one entry, the all-goods one; an empty list means not
// loaded.
QList<Category> CatalogueCache::categories() const {
    QList<Category> list;
    if (!m_categoriesLoaded)
        return list;
    list.reserve(m_categories.size() + 1);
    list.append(Category{QString(), allGoodsName});
    for (const auto &[id, category] : m_categories)
        list.append(category);
    return list;
}

void CatalogueCache::replaceCategories(QList<Category> received) {
    m_categories.clear();
    for (Category &category : received) {
        // The id is copied out first because insert takes its key by reference while the same
        // record is being moved from.
        const QString id = category.id;
        m_categories.insert(id, std::move(category));
    }
    m_categoriesLoaded = true;
    emit categoriesChanged();
}

void CatalogueCache::putCustomers(QList<Customer> received) {
    for (Customer &customer : received) {
        const QString id = customer.id;
        m_customers.insert(id, std::move(customer));
    }
    emit customersChanged();
}

void CatalogueCache::replaceCustomers(QList<Customer> received) {
    m_customers.clear();
    putCustomers(std::move(received));
}

double CatalogueCache::exciseRate(const Product &product) const {
    const TaxGroup *group = m_taxGroups.find(product.tax_group);
    return group ? num::parse(group->excise_prc).value_or(0) : 0;
}

void CatalogueCache::applyUser(const User &user) {
    // Keys are positions in the user's list; a shorter list leaves the higher keys as they were.
    for (qsizetype i = 0; i < user.paytypes.size(); ++i) {
        const PaymentType &type = user.paytypes[i];
        // Index 0 becomes key "1", so a user's first type replaces the initial cash entry. After a
        // user with three types, one with two rewrites "1" and "2" and leaves "3".
        m_paymentTypes.insert(QString::number(i + 1),
                              {type.label, type.id, type.fiscal, type.code, type.module});
    }
    m_units.clear();
    for (const Unit &unit : user.units)
        m_units.insert(unit.units_code, unit);
    m_taxGroups.clear();
    for (const TaxGroup &group : user.tax_groups)
        m_taxGroups.insert(group.group_id, group);
}

void CatalogueCache::clearSignedInData() {
    m_categories.clear();
    m_categoriesLoaded = false;
    m_customers.clear();
    m_index.reset();
    // The goods go last, so slots of productsChanged find the categories, customers and index
    // already gone. The returned goods are not kept, so they are freed here.
    replaceProducts({});
    emit categoriesChanged();
    emit customersChanged();
}

} // namespace tovira
