/*
 * Loads the stock movements of one product page by page and keeps them in a single list with day
 * headings in between. start, reachedEnd and refresh all lead to getproductstocksapi, which hands
 * an answer to arrived; rows then turns the list into maps for the view. m_offset is the last page
 * that arrived, and m_fetching makes reachedEnd and refresh do nothing while a request runs. edit
 * opens the product form and closes this page after a save or a delete there.
 */
#include "productDetails/productDetailsActivityState.h"

#include "api/toviraApi.h"
#include "catalogue/stockService.h"
#include "common/catalogueReloads.h"
#include "common/transferError.h"
#include "config/config.h"
#include "utils/dateFormats.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

namespace tovira {

namespace {

const QString momentPattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString dayPattern = QStringLiteral("yyyy-MM-dd");

// The day a movement belongs to: the date of its creation ("" when that is no time).
QString dayOf(const ProductStock &stock) {
    const QDateTime moment = QDateTime::fromString(stock.created_date_time, momentPattern);
    return moment.isValid() ? moment.date().toString(dayPattern) : QString();
}

// Takes the yyyy-MM-dd text that dayOf makes; a text that is no such date is shown as it stands.
QString headingText(const QString &day) {
    const QDate date = QDate::fromString(day, dayPattern);
    return date.isValid() ? headingDateFormat(date.startOfDay()) : day;
}

// Gives a row for any kind of item, with "other" as the last resort, so the rows keep the same
// count and positions as the items.
QVariantMap rowOf(const ListItem &item) {
    if (const auto *heading = std::get_if<HeadingItem>(&item))
        return {{QStringLiteral("kind"), QStringLiteral("heading")},
                {QStringLiteral("text"), headingText(heading->heading)}};
    const auto *stock = std::get_if<ProductStock>(&item);
    if (!stock)
        return {{QStringLiteral("kind"), QStringLiteral("other")}};
    const ProductDetailsActivityState::MovementRow row = ProductDetailsActivityState::movementRow(*stock);
    return {{QStringLiteral("kind"), QStringLiteral("stock")},
            {QStringLiteral("text"), row.text},
            {QStringLiteral("down"), row.down},
            {QStringLiteral("time"), row.time},
            {QStringLiteral("sale"), row.sale}};
}

// The page after `offset`: "0" and "1" are both the first.
QString nextPage(const QString &offset) {
    // Adding 1 alone would turn "0" into "1" and fetch the first page twice. With the lower bound,
    // "0" and "1" both give "2", and "2" gives "3".
    return QString::number(std::max(offset.toInt(), 1) + 1);
}

} // namespace

ProductDetailsActivityState::ProductDetailsActivityState(AppContext &context, const ProductDetailsArgs &args,
                                                         QObject *parent)
    : ScreenState(context, parent)
    , m_product(args.product) {
    // The product and the limit stay in the query for the life of the page; getproductstocksapi
    // replaces just the offset.
    m_query.insert(QStringLiteral("product_u_id"), m_product.id);
    m_query.insert(QStringLiteral("limit"), QStringLiteral("1"));
    m_query.insert(QStringLiteral("offset"), m_offset);
}

// A movement of type "2" with quantity "3" and sale_u_id "15" gives the text "3 x Sale ", down set
// and the sale "#15". A creation time that cannot be parsed is shown raw.
ProductDetailsActivityState::MovementRow ProductDetailsActivityState::movementRow(const ProductStock &stock) {
    const QString word = stock.type == u"2"   ? QStringLiteral("Sale ")
                         : stock.type == u"1" ? QStringLiteral("Added ")
                                              : QStringLiteral("Removed");
    const QDateTime moment = QDateTime::fromString(stock.created_date_time, momentPattern);
    return {stock.quantity + QStringLiteral(" x ") + word, stock.type == u"2" || stock.type == u"3",
            moment.isValid() ? timeFormat(moment) : stock.created_date_time,
            stock.sale_u_id.isEmpty() ? QString() : u'#' + stock.sale_u_id};
}

void ProductDetailsActivityState::appendByDay(QList<ListItem> &items, const QList<ProductStock> &page) {
    QString day;
    // Finds the last heading already in the list, so a day split between two pages gets no second
    // one. If the list ends under 2024-03-05 and the page brings 2024-03-05 and 2024-03-04, just
    // the latter adds a heading.
    for (auto it = items.crbegin(); it != items.crend() && day.isNull(); ++it)
        if (const auto *heading = std::get_if<HeadingItem>(&*it))
            day = heading->heading;
    for (const ProductStock &stock : page) {
        const QString stockDay = dayOf(stock);
        if (stockDay != day || day.isNull()) {
            day = stockDay;
            items.append(HeadingItem{day});
        }
        items.append(stock);
    }
}

QVariantList ProductDetailsActivityState::rows() const {
    QVariantList rows;
    for (const ListItem &item : m_items)
        rows.append(rowOf(item));
    return rows;
}

// Emits changed even when the flags stay the same; arrived emits nothing itself and relies on this
// call after it.
void ProductDetailsActivityState::setFlags(bool loading, bool fetching, bool refreshing) {
    m_loading = loading;
    m_fetching = fetching;
    m_refreshing = refreshing;
    emit changed();
}

void ProductDetailsActivityState::start() {
    if (std::exchange(m_started, true))
        return;
    getproductstocksapi(m_offset, Arrival::Append);
}

void ProductDetailsActivityState::reachedEnd() {
    // An empty page has set m_ended, without which each scroll to the bottom would ask again. An
    // empty list has no next page to ask for.
    if (m_fetching || m_ended || m_items.isEmpty())
        return;
    getproductstocksapi(nextPage(m_offset), Arrival::Append);
}

// The old rows stay until the answer is there, so a failed refresh leaves the list, m_offset and
// m_ended as they were.
void ProductDetailsActivityState::refresh() {
    if (m_fetching)
        return;
    m_refreshing = true;
    emit changed();
    getproductstocksapi(QStringLiteral("0"), Arrival::Replace);
}

void ProductDetailsActivityState::arrived(const QString &page, Arrival arrival,
                                          const QList<ProductStock> &stocks) {
    // Cleared before appendByDay runs, or it would take an old heading for the current day and
    // leave out the first new one.
    if (arrival == Arrival::Replace)
        m_items.clear();
    // Moved only on an answer, so after a failure the next scroll to the end asks for the same
    // page again.
    m_offset = page;
    m_ended = stocks.isEmpty();
    appendByDay(m_items, stocks);
}

// The page is taken by value because the coroutine outlives the call: reachedEnd passes a
// temporary, and arrived overwrites m_offset, which start passes.
QCoro::Task<> ProductDetailsActivityState::getproductstocksapi(QString page, Arrival arrival) {
    const QPointer<ProductDetailsActivityState> self(this);
    AppContext &app = context();
    m_fetching = true; // a scroll to the end while the network is asked starts nothing
    const bool up = co_await checkInternet(app.connectivity);
    if (!self)
        co_return;
    if (!up) {
        oneButtonDialog(app.dialogs, this, noNetworkTitle, QString());
        setFlags(false, false, false);
        co_return;
    }
    // m_refreshing is passed through so that a refresh still shows as one while its request runs.
    setFlags(true, true, m_refreshing);
    m_query.insert(QStringLiteral("offset"), page);
    const Outcome<ProductStocks> answer =
        co_await getProductStocks(app.api.network(), app.settings, m_query, app.config.session.orgId());
    if (!self)
        co_return;
    if (!answer) {
        setFlags(false, false, false);
        showTransferError(app.dialogs, this, answer.reason);
        co_return;
    }
    arrived(page, arrival, answer->data);
    setFlags(false, false, false);
}

void ProductDetailsActivityState::edit() {
    ProductFormArgs form;
    form.product = m_product;
    editPage(std::move(form));
}

QCoro::Task<> ProductDetailsActivityState::editPage(ProductFormArgs form) {
    const QPointer<ProductDetailsActivityState> self(this);
    const auto saved = co_await openScreen<ScreenId::Product>(context().navigator, std::move(form));
    // Any value from the form means a save or a delete, even an empty string. This page still
    // holds the product as it was opened, so it closes too.
    if (self && saved)
        close(QVariant::fromValue(QString()));
}

} // namespace tovira
