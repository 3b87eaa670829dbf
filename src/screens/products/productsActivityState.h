#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "models/catalogue.h"
#include "products/productsListModel.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// The catalogue ("Каталог"): the shared goods with their category and price, searched by name,
// reloaded by pulling down. A tracked good opens its stock movements, any other the product form.
// The list draws from the cache whenever the goods or categories change, so a product saved or
// deleted by the form shows as soon as the cache has it.
class ProductsActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
public:
    explicit ProductsActivityState(AppContext &context, QObject *parent = nullptr);

    QString searchText() const { return m_searchText; }
    // No goods at all: the body is the lone "Додати".
    bool isEmpty() const;
    bool refreshing() const { return m_refreshing; }
    QAbstractItemModel *rows() { return &m_rows; }
    const QStringList &rowCodes() const { return m_rows.codes(); }
    // Whether the last pull-down reload failed (no connection, no answer); nothing is shown for it.
    bool refreshFailed() const { return m_refreshFailed; }

    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void tapProduct(const QString &code);
    Q_INVOKABLE void addProduct();

private:
    void redraw();
    QCoro::Task<> getproductsapi();
    template <ScreenId id> QCoro::Task<> addPage(ScreenArgsOf<id> args);

    ProductsListModel m_rows;
    QString m_searchText;
    bool m_refreshing = false;
    bool m_refreshFailed = false;
};

} // namespace tovira
