#pragma once
#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace tovira {

// One line of the cart as drawn: every figure already a text.
struct CartRow {
    QString code;
    QString name;
    QString quantity; // as stored
    QString unit;     // " кг X ", grey
    bool unpriced = false;
    QString price;     // "10.00 грн", grey, or "без ціни"
    QString discount;  // " -3.00" in red, or ""
    QString labels;    // "[A1, B2]" or ""
    QString sumBefore; // "30.00 грн ", crossed out, or "" without a discount
    QString sum;       // "27.00 грн "
    bool operator==(const CartRow &) const = default;
};

// The cart's rows for the list view, keyed by product code. Updating keeps the rows that stay: a
// removed line leaves its neighbours, their swipe state and the scroll position alone, and changed
// figures redraw in place.
class CartRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        Code = Qt::UserRole,
        Name,
        Quantity,
        Unit,
        Unpriced,
        Price,
        Discount,
        Labels,
        SumBefore,
        Sum,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CartRow> &rows() const { return m_rows; }
    void update(const QList<CartRow> &rows);

private:
    QStringList codes() const;
    void removeRowsMissingFrom(const QStringList &codes);

    QList<CartRow> m_rows;
};

} // namespace tovira
