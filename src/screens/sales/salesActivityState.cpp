/*
 * Loads the sales of the history screen and keeps them as one flat list of headings and sales.
 * start, refresh and a tap on the empty state lead to getsalesapi, which hands a result that
 * arrived to show; the view then reads rows again on the changed signal. m_loaded is set once a
 * load has arrived and decides both the empty state's text and what a tap on it does.
 */
#include "sales/salesActivityState.h"

#include "api/toviraApi.h"
#include "common/appContext.h"
#include "common/transferError.h"
#include "platform/dialogs.h"
#include "sales/saleRowTexts.h"
#include "sales/salesOperations.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QPointer>
#include <QVariantMap>

namespace tovira {

SalesActivityState::SalesActivityState(AppContext &context)
    : ScreenState(context)
    , m_query{{QStringLiteral("limit"), QStringLiteral("1")},
              {QStringLiteral("offset"), QStringLiteral("1")}} {}

// Row n is made from m_items[n], headings included, so the view's row index can go straight to
// openSale.
QVariantList SalesActivityState::rows() const {
    QVariantList rows;
    rows.reserve(m_items.size());
    for (const ListItem &item : m_items)
        rows.append(rowOf(item));
    return rows;
}

void SalesActivityState::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

void SalesActivityState::start() {
    getsalesapi();
}

void SalesActivityState::refresh() {
    if (m_loading)
        return;
    getsalesapi();
}

QString SalesActivityState::emptyStateText() const {
    return m_loaded ? emptyText : loadFailedText;
}

void SalesActivityState::tapEmptyState() {
    if (m_loaded)
        back();
    else
        refresh();
}

QCoro::Task<> SalesActivityState::getsalesapi() {
    const QPointer<SalesActivityState> self(this);
    AppContext &app = context();
    if (!co_await checkInternet(app.connectivity)) {
        oneButtonDialog(app.dialogs, this, QStringLiteral("Помилка мережі"), QString());
        co_return;
    }
    setLoading(true);
    boost::json::object params;
    // Every load asks for the first page again.
    m_query.last().second = QStringLiteral("1");
    for (const auto &[key, value] : m_query)
        params[key.toStdString()] = boost::json::string(value.toStdString());
    const std::optional<Sales> sales = co_await getSales(app.api, std::move(params));
    // The screen may have been destroyed during the request, so no member is touched before this
    // check.
    if (!self)
        co_return;
    setLoading(false);
    if (!sales) {
        showTransferError(app.dialogs, this, app.api.err(), loadFailedText);
        co_return;
    }
    show(sales->data);
}

void SalesActivityState::show(const QList<Sale> &sales) {
    m_items.clear();
    // Without this reset, a new list starting on the date of the old last heading would lose its
    // first heading.
    m_lastHeading.clear();
    appendUnderHeadings(m_items, m_lastHeading, sales);
    m_loaded = true;
    emit changed();
}

void SalesActivityState::openSale(int index) {
    if (index < 0 || index >= m_items.size())
        return;
    // A heading row holds no Sale, so a tap on it does nothing.
    if (const auto *sale = std::get_if<Sale>(&m_items[index]))
        showSale(*sale);
}

// The sale is taken by value: the coroutine keeps its own copy, which stays valid if a reload
// clears m_items.
QCoro::Task<> SalesActivityState::showSale(Sale sale) {
    // Named, not a braced temporary in the co_await: GCC 12 destroys such a temporary twice.
    SaleArgs args{std::move(sale)};
    co_await openScreen<ScreenId::Sale>(context().navigator, std::move(args));
}

} // namespace tovira
