#include "cartRowsModel.h"

namespace tovira {

namespace {

const QString codeKey = QStringLiteral("code");

QStringList codesOf(const QList<QVariantMap> &rows) {
    QStringList codes;
    for (const QVariantMap &row : rows)
        codes.append(row.value(codeKey).toString());
    return codes;
}

} // namespace

CartRowsModel::CartRowsModel(QStringList roles, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles)) {}

int CartRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CartRowsModel::data(const QModelIndex &index, int role) const {
    const int key = role - Qt::UserRole;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || key < 0 || key >= m_roles.size())
        return {};
    return m_rows[index.row()].value(m_roles[key]);
}

QHash<int, QByteArray> CartRowsModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int key = 0; key < m_roles.size(); ++key)
        names.insert(Qt::UserRole + key, m_roles[key].toUtf8());
    return names;
}

QStringList CartRowsModel::codes() const {
    return codesOf(m_rows);
}

void CartRowsModel::removeRowsMissingFrom(const QStringList &codes) {
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (codes.contains(m_rows[row].value(codeKey).toString()))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

void CartRowsModel::update(const QList<QVariantMap> &rows) {
    const QStringList newCodes = codesOf(rows);
    removeRowsMissingFrom(newCodes);
    const QStringList kept = codes();
    if (newCodes.mid(0, kept.size()) != kept) {
        // The order changed: nothing to keep.
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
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
