#pragma once
#include "config/orderedMap.h"
#include "models/catalogue.h"

#include <QAbstractListModel>
#include <QStringList>

namespace tovira {

class CatalogueCache;

// The rows of the products list: the codes of the goods shown, each row's texts read from the cache
// when drawn, so a large catalogue costs one code a row, not a copy of every text.
class ProductsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CodeRole = Qt::UserRole + 1, NameRole, CategoryRole, PriceRole, TrackedRole };

    explicit ProductsListModel(const CatalogueCache &catalogue, QObject *parent = nullptr);

    // The texts of a row: the category's name when the category is known, the price unless it is
    // "" or "-1".
    static QString categoryText(const Product &product, const OrderedMap<QString, Category> &categories);
    static QString priceText(const Product &product);

    // Shows the goods whose name holds `search`, case ignored (every good for "").
    void filter(const QString &search);
    const QStringList &codes() const { return m_codes; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const CatalogueCache &m_catalogue;
    QStringList m_codes;
};

} // namespace tovira
