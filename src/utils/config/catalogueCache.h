#pragma once
#include "config/orderedMap.h"
#include "models/account.h"
#include "models/catalogue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace tovira {

class CatalogueIndex;

// The goods by code, in the back office's order.
using ProductCache = OrderedMap<QString, Product>;

// The caches of back-office data: goods, categories, customers, units, tax groups and payment
// types. Each is kept once, in one map; a list is derived from its map when asked for. Every write
// to the goods moves `generation` on, so whoever built something from them (the search index) can
// tell it is stale.
class CatalogueCache : public QObject {
    Q_OBJECT
public:
    explicit CatalogueCache(QObject *parent = nullptr);

    // Goods.
    const ProductCache &products() const { return m_products; }
    const Product *product(const QString &code) const { return m_products.find(code); }
    quint64 generation() const { return m_generation; }
    // Takes `fresh` in constant time and hands the previous goods back, so that the caller can free
    // them where it likes (a large cache takes a while to free).
    ProductCache replaceProducts(ProductCache &&fresh);
    // Adds a product, or changes the one with its code in place.
    void putProduct(const Product &product);
    void removeProduct(const QString &code);

    // The search index over the goods, with the generation it was built for; none until one is set.
    // An index of an older generation is stale and must not be used (see currentProductIndex).
    std::shared_ptr<const CatalogueIndex> productIndex() const { return m_index; }
    quint64 productIndexGeneration() const { return m_indexGeneration; }
    void setProductIndex(std::shared_ptr<const CatalogueIndex> index);

    // Categories: the received ones by id, in their order. The tab list puts "Всі" first, once the
    // categories were loaded; before that it is empty.
    const OrderedMap<QString, Category> &categoriesMap() const { return m_categories; }
    QList<Category> categories() const;
    void replaceCategories(QList<Category> received);

    // Customers by id, in the order received.
    const OrderedMap<QString, Customer> &customers() const { return m_customers; }
    // Adds the received customers, replacing those with the same id.
    void putCustomers(QList<Customer> received);
    // Makes the received customers the whole list, in their order (a later duplicate id replaces the
    // earlier record in its place); an empty list empties it.
    void replaceCustomers(QList<Customer> received);

    // Units by units_code and tax groups by group_id, in the user's order.
    const OrderedMap<QString, Unit> &unitsMap() const { return m_units; }
    QList<Unit> units() const { return m_units.values(); }
    const OrderedMap<QString, TaxGroup> &taxGroupsMap() const { return m_taxGroups; }
    QList<TaxGroup> taxGroups() const { return m_taxGroups.values(); }
    // The excise duty of the product's tax group, in percent; 0 when the group is not the user's
    // or its rate is not a number.
    double exciseRate(const Product &product) const;

    // "1".."n" -> label, id, fiscal, code, module of the user's n-th payment type.
    const OrderedMap<QString, QStringList> &paymentTypes() const { return m_paymentTypes; }
    // The entry "1" before any user is loaded: four texts, no module.
    static QStringList cashPaymentType();

    // Stores what a freshly loaded user brings: payment types "1".."n" written over the old ones
    // (higher keys stay), units and tax groups replaced.
    void applyUser(const User &user);
    // What sign-out forgets: goods, their index, categories and customers. Payment types, units and
    // tax groups stay for the next user.
    void clearSignedInData();

signals:
    // The goods changed (generation moved on).
    void productsChanged();
    void categoriesChanged();
    void customersChanged();

private:
    void productsWritten();

    ProductCache m_products;
    quint64 m_generation = 0;
    std::shared_ptr<const CatalogueIndex> m_index;
    quint64 m_indexGeneration = 0;
    OrderedMap<QString, Category> m_categories;
    bool m_categoriesLoaded = false;
    OrderedMap<QString, Customer> m_customers;
    OrderedMap<QString, Unit> m_units;
    OrderedMap<QString, TaxGroup> m_taxGroups;
    OrderedMap<QString, QStringList> m_paymentTypes{{QStringLiteral("1"), cashPaymentType()}};
};

} // namespace tovira
