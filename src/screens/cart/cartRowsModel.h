#pragma once
#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace tovira {

// The cart's rows for the list view. Each row is a map of texts keyed by role name, with the
// product code under "code". Updating keeps the rows that stay: a removed line leaves its
// neighbours, their swipe state and the scroll position alone, and changed figures redraw in place.
class CartRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // `roles`: the keys of a row, exposed to the view under these names.
    explicit CartRowsModel(QStringList roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<QVariantMap> &rows() const { return m_rows; }
    void update(const QList<QVariantMap> &rows);

private:
    QStringList codes() const;
    void removeRowsMissingFrom(const QStringList &codes);

    QStringList m_roles;
    QList<QVariantMap> m_rows;
};

} // namespace tovira
