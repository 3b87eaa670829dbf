/*
 * Serves the cart's rows to a list view and turns a whole new list into model signals: removals,
 * then changes in place, then additions at the end, or one reset when the order differs. Rows are
 * matched by product code alone, so update() relies on each code standing in the list once.
 */
#include "cart/cartRowsModel.h"

namespace tovira {

namespace {

QStringList codesOf(const QList<CartRow> &rows) {
    QStringList codes;
    for (const CartRow &row : rows)
        codes.append(row.code);
    return codes;
}

QVariant roleOf(const CartRow &row, int role) {
    switch (CartRowsModel::Role(role)) {
    case CartRowsModel::Code:
        return row.code;
    case CartRowsModel::Name:
        return row.name;
    case CartRowsModel::Quantity:
        return row.quantity;
    case CartRowsModel::Unit:
        return row.unit;
    case CartRowsModel::Unpriced:
        return row.unpriced;
    case CartRowsModel::Price:
        return row.price;
    case CartRowsModel::Discount:
        return row.discount;
    case CartRowsModel::Labels:
        return row.labels;
    case CartRowsModel::SumBefore:
        return row.sumBefore;
    case CartRowsModel::Sum:
        return row.sum;
    }
    // Reached for roles outside the enum, such as Qt::DisplayRole.
    return {};
}

} // namespace

int CartRowsModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CartRowsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return roleOf(m_rows[index.row()], role);
}

QHash<int, QByteArray> CartRowsModel::roleNames() const {
    return {
        {Code, "code"},           {Name, "name"},   {Quantity, "quantity"}, {Unit, "unit"},
        {Unpriced, "unpriced"},   {Price, "price"}, {Discount, "discount"}, {Labels, "labels"},
        {SumBefore, "sumBefore"}, {Sum, "sum"},
    };
}

QStringList CartRowsModel::codes() const {
    return codesOf(m_rows);
}

void CartRowsModel::removeRowsMissingFrom(const QStringList &codes) {
    // Runs from the end, so a removal does not shift the rows still to be visited.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (codes.contains(m_rows[row].code))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

void CartRowsModel::update(const QList<CartRow> &rows) {
    const QStringList newCodes = codesOf(rows);
    removeRowsMissingFrom(newCodes);
    const QStringList kept = codes();
    // With A, B, C shown and A, C, D coming, B is already gone and A, C opens the new list, so
    // only D is inserted. With C, A coming, the kept A, C does not match and the model is reset.
    if (newCodes.mid(0, kept.size()) != kept) {
        // The order changed: nothing to keep.
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // Only rows already shown are replaced here: the count may not grow before beginInsertRows()
    // announces it.
    m_rows = rows.mid(0, kept.size());
    if (!kept.isEmpty())
        emit dataChanged(index(0), index(int(kept.size()) - 1));
    if (rows.size() > kept.size()) {
        beginInsertRows({}, int(kept.size()), int(rows.size()) - 1);
        m_rows = rows;
        endInsertRows();
    }
}

} // namespace tovira
