/*
 * Turns the catalogue index's rows into the texts and flags that a list row or tile shows. A new
 * index, page or search text goes through refilter, which recomputes the row numbers inside a
 * model reset. Drawing then goes from row number to code to the product in the shared cache on
 * every call, so no product is held here. Cart changes leave the rows alone and only announce the
 * cart text as changed.
 */
#include "catalogue/productRowsModel.h"

#include "config/config.h"

namespace tovira {

namespace {

// Empty text, or one such as "2.5", does not parse and gives nothing, rather than 0.
std::optional<qint64> wholeNumber(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

QString stockText(const Product &product) {
    return product.track == u"1" ? product.cur_adr_ostatok + QStringLiteral(" In Stock") : QString();
}

bool stockIsLow(const Product &product) {
    if (product.track != u"1")
        return false;
    const auto stock = wholeNumber(product.cur_adr_ostatok);
    const auto minimum = wholeNumber(product.minimum_stock);
    // Equality counts as low: minimum "5" with stock "5" is low, with stock "6" it is not.
    return stock && minimum && *minimum >= *stock;
}

ProductRowsModel::ProductRowsModel(const Config &config, QObject *parent)
    : QAbstractListModel(parent)
    , m_config(config) {
    // The cart's quantities are drawn on the rows: any change of the cart redraws that role.
    connect(&config.sale, &SaleInProgress::changed, this, [this] {
        // Without rows there is no valid first or last index to announce.
        if (!m_rows.empty())
            emit dataChanged(index(0), index(count() - 1), {CartTextRole});
    });
}

void ProductRowsModel::setIndex(std::shared_ptr<const CatalogueIndex> index) {
    m_index = std::move(index);
    // Row numbers are positions in one particular index, so those taken from the previous one must
    // be replaced.
    refilter();
}

void ProductRowsModel::setFilter(const QString &categoryId, const QString &searchText) {
    m_categoryId = categoryId;
    m_searchText = searchText;
    refilter();
}

void ProductRowsModel::refilter() {
    const int before = count();
    beginResetModel();
    if (m_index)
        m_rows = m_index->filter(m_config.catalogue.products(), m_categoryId, m_searchText);
    else
        m_rows.clear();
    endResetModel();
    // Sent after the reset has ended, so listeners find the new rows; a page of 40 goods replaced
    // by another 40 sends nothing.
    if (count() != before)
        emit countChanged();
}

const Product *ProductRowsModel::productAt(int row) const {
    // This also guards `m_index`: without an index refilter leaves no rows, so the dereference
    // below is not reached.
    if (row < 0 || row >= count())
        return nullptr;
    return m_config.catalogue.products().find(m_index->code(m_rows[std::size_t(row)]));
}

int ProductRowsModel::rowCount(const QModelIndex &parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : count();
}

QVariant ProductRowsModel::data(const QModelIndex &index, int role) const {
    const Product *product = productAt(index.row());
    // A row whose product has left the cache draws blank until the next refilter.
    if (!product)
        return QVariant();
    switch (role) {
    case CodeRole:
        return product->code;
    case NameRole:
        return product->name;
    case PriceTextRole:
        return priceText(*product);
    case CartTextRole:
        return cartText(*product);
    case StockTextRole:
        return stockText(*product);
    case StockLowRole:
        return stockIsLow(*product);
    case ImageRole:
        return product->image.value_or(QString());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ProductRowsModel::roleNames() const {
    return {{CodeRole, "code"},         {NameRole, "name"},           {PriceTextRole, "priceText"},
            {CartTextRole, "cartText"}, {StockTextRole, "stockText"}, {StockLowRole, "stockLow"},
            {ImageRole, "image"}};
}

QString ProductRowsModel::priceText(const Product &product) const {
    const QString &price = product.priceRetailUAH;
    // Compared as text, so a price of "0" is still shown.
    if (price.isEmpty() || price == u"-1")
        return QString();
    return price + u' ' + SaleInProgress::currencyLabel;
}

QString ProductRowsModel::cartText(const Product &product) const {
    const QString *quantity = m_config.sale.cart().find(product.code);
    // A stored quantity "2" gives "2 X ".
    return quantity ? *quantity + QStringLiteral(" X ") : QString();
}

} // namespace tovira
