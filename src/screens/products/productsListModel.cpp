/*
 * Serves the catalogue to a Qt view as a flat list of product codes, which filter() picks and
 * data() turns into texts when the view asks. The cache is held by reference and must outlive the
 * model. The codes are a snapshot, so a product may vanish from the cache before filter() runs
 * again, and data() has to cope with that.
 */
#include "products/productsListModel.h"

#include "config/catalogueCache.h"

namespace tovira {

ProductsListModel::ProductsListModel(const CatalogueCache &catalogue, QObject *parent)
    : QAbstractListModel(parent)
    , m_catalogue(catalogue) {}

QString ProductsListModel::categoryText(const Product &product,
                                        const OrderedMap<QString, Category> &categories) {
    const Category *category = categories.find(product.categoryId);
    return category ? category->name : QString();
}

QString ProductsListModel::priceText(const Product &product) {
    // A price of "45.50" is shown as it is, while "-1" means no price and gives an empty text.
    return product.priceRetailUAH == u"-1" ? QString() : product.priceRetailUAH;
}

void ProductsListModel::filter(const QString &search) {
    // Both sides are lowered and the match may sit anywhere in the name: "OL" finds "Cola".
    const QString wanted = search.toLower();
    QStringList codes;
    for (const auto &[code, product] : m_catalogue.products())
        if (wanted.isEmpty() || product.name.toLower().contains(wanted))
            codes.append(code);
    // The list is built beforehand, so the rows change only inside the reset. The reset also makes
    // views read the texts again when the codes are the same but a name, price or category has
    // changed.
    beginResetModel();
    m_codes = std::move(codes);
    endResetModel();
}

int ProductsListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_codes.size());
}

QVariant ProductsListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_codes.size())
        return {};
    const QString &code = m_codes[index.row()];
    const Product *product = m_catalogue.product(code);
    // The row stays until the next filter(), with its code intact and an empty text for the other
    // roles.
    if (!product)
        return role == CodeRole ? QVariant(code) : QVariant(QString());
    switch (role) {
    case CodeRole:
        return code;
    case NameRole:
        return product->name;
    case CategoryRole:
        return categoryText(*product, m_catalogue.categoriesMap());
    case PriceRole:
        return priceText(*product);
    case TrackedRole:
        return product->track == u"1";
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductsListModel::roleNames() const {
    return {{CodeRole, "code"},
            {NameRole, "name"},
            {CategoryRole, "category"},
            {PriceRole, "price"},
            {TrackedRole, "tracked"}};
}

} // namespace tovira
