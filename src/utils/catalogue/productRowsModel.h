#pragma once
#include "catalogue/catalogueIndex.h"

#include <QAbstractListModel>
#include <QString>
#include <memory>
#include <vector>

namespace tovira {

class Config;

// The goods a dashboard page shows, for its list rows and grid tiles: a list of rows of the
// catalogue index, with what a row or a tile draws. Each change of page or search text replaces
// the rows in one reset. The product records stay in the shared product cache; the model only
// reads them, on the UI thread, while it draws.
class ProductRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CodeRole = Qt::UserRole + 1,
        NameRole,
        PriceTextRole, // "42.90 грн"; empty when the price is "" or "-1"
        CartTextRole,  // the quantity in the cart as stored, then " X "; empty when not in the cart
        StockTextRole, // "25 In Stock" for a tracked product; empty otherwise
        StockLowRole,  // a tracked product whose minimum stock is at least its stock
        ImageRole,     // the picture's address; empty when it has none
    };
    Q_ENUM(Role)

    explicit ProductRowsModel(const Config &config, QObject *parent = nullptr);

    // The index built over the current product cache; set again whenever the cache is replaced
    // or changed. The page and search text stay and are applied to it.
    void setIndex(std::shared_ptr<const CatalogueIndex> index);
    // Shows the goods of the page of `categoryId` for `searchText`.
    void setFilter(const QString &categoryId, const QString &searchText);

    int count() const { return int(m_rows.size()); }
    // The product of a row as the cache holds it now; nullptr when it has left the cache.
    const Product *productAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void refilter();
    QString priceText(const Product &product) const;
    QString cartText(const Product &product) const;

    const Config &m_config;
    std::shared_ptr<const CatalogueIndex> m_index;
    QString m_categoryId;
    QString m_searchText;
    std::vector<CatalogueIndex::Row> m_rows;
};

// The stock line of a list row: "<stock> In Stock" when the product's stock is tracked.
QString stockText(const Product &product);
// Whether the stock line is drawn in red: the minimum stock is at least the stock, both read as
// whole numbers. Texts that are not whole numbers never count as low.
bool stockIsLow(const Product &product);

} // namespace tovira
