#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "config/orderedMap.h"
#include "models/catalogue.h"
#include "models/listItem.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// A tracked product's stock movements ("Stock Movement"), newest first under a heading for each day,
// read page by page from the stock service. The pencil opens the product form; a save or a delete
// there closes these details too, with "".
//
// Paging: the stock service counts "offset" in pages starting at 1 ("0" is the first page as well)
// and "limit" in pages per answer. Each request asks for one page ("limit" "1"). Opening asks for
// page 1; reaching the end of the list (a list too short to fill the view is at its end: the view says
// so each time it grows) asks for the page after the last one that arrived and adds it below, so a
// page that failed is asked for again; an empty page means there are no older movements and the end of
// the list asks no more. Pulling down asks for "0" and, once it arrives, shows it in place of the list;
// a pull-down that fails leaves the list as it was.
class ProductDetailsActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    ProductDetailsActivityState(AppContext &context, const ProductDetailsArgs &args,
                                QObject *parent = nullptr);

    // A movement's row as drawn: "2 x Sale " beside a red arrow down, and so on.
    struct MovementRow {
        QString text;
        bool down = false; // red, arrow down; otherwise green, arrow up
        QString time;      // `timeFormat`, or the text as received when it is no time
        QString sale;      // "#" + sale_u_id, or ""
    };
    static MovementRow movementRow(const ProductStock &stock);
    // The movements put under day headings, newest first, continuing `items` (a page that starts on
    // the day of the last heading adds no second heading for it).
    static void appendByDay(QList<ListItem> &items, const QList<ProductStock> &page);

    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<ListItem> &items() const { return m_items; }
    // Each row: kind ("heading", "stock" or "other"), and for a heading `text`, for a movement the
    // members of MovementRow.
    QVariantList rows() const;
    const OrderedMap<QString, QString> &query() const { return m_query; }
    bool fetching() const { return m_fetching; }

    // The view is up: the first page.
    Q_INVOKABLE void start();
    // The list scrolled to its end.
    Q_INVOKABLE void reachedEnd();
    // The list pulled down.
    Q_INVOKABLE void refresh();
    // The pencil.
    Q_INVOKABLE void edit();

private:
    // How a page that arrived joins the list.
    enum class Arrival { Append, Replace };
    QCoro::Task<> getproductstocksapi(QString page, Arrival arrival);
    void arrived(const QString &page, Arrival arrival, const QList<ProductStock> &stocks);
    // The args are built by the caller: GCC 12 miscompiles braced initialisers inside a coroutine.
    QCoro::Task<> editPage(ProductFormArgs form);
    void setFlags(bool loading, bool fetching, bool refreshing);

    Product m_product;
    bool m_started = false;
    bool m_loading = false;
    bool m_fetching = false;
    bool m_refreshing = false;
    bool m_ended = false; // an empty page came: there is nothing older
    QList<ListItem> m_items;
    OrderedMap<QString, QString> m_query;
    QString m_offset = QStringLiteral("1"); // the last page that arrived (the first, before any)
};

} // namespace tovira
