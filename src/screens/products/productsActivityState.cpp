/*
 * Keeps the products screen in step with the shared catalogue cache. New goods or categories, a
 * changed search text, a finished reload and a saved form all end in redraw(), which filters the
 * rows again and emits changed(). Reloads and opened screens run as coroutines that outlive the
 * call starting them, so they check a QPointer after a wait before touching a member.
 */
#include "products/productsActivityState.h"

#include "api/toviraApi.h"
#include "catalogue/catalogueOperations.h"
#include "config/config.h"
#include "utils/outsideLinks.h"

#include <QPointer>

namespace tovira {

ProductsActivityState::ProductsActivityState(AppContext &context, QObject *parent)
    : ScreenState(context, parent)
    , m_rows(context.config.catalogue) {
    const CatalogueCache &catalogue = context.config.catalogue;
    connect(&catalogue, &CatalogueCache::productsChanged, this, &ProductsActivityState::redraw);
    connect(&catalogue, &CatalogueCache::categoriesChanged, this, &ProductsActivityState::redraw);
    redraw();
}

bool ProductsActivityState::isEmpty() const {
    return context().config.catalogue.products().isEmpty();
}

void ProductsActivityState::redraw() {
    m_rows.filter(m_searchText);
    emit changed();
}

void ProductsActivityState::setSearchText(const QString &text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    redraw();
}

void ProductsActivityState::refresh() {
    // One reload at a time: the flag drops when the answer is in, and further pulls until then do
    // nothing.
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_refreshFailed = false;
    emit changed();
    getproductsapi();
}

// The indicator ends when the answer is in, not after a fixed wait.
QCoro::Task<> ProductsActivityState::getproductsapi() {
    // app is fetched before the first wait, because context() belongs to this object and the
    // screen may close meanwhile.
    const QPointer<ProductsActivityState> self(this);
    AppContext &app = context();
    // Stays empty without a connection, so a failure is either no answer at all or an answer that
    // holds no catalogue.
    std::optional<Outcome<ProductCatalogue>> answer;
    if (co_await checkInternet(app.connectivity))
        answer = co_await getProductCatalogue(app.api, app.settings);
    if (!self)
        co_return;
    m_refreshing = false;
    m_refreshFailed = !answer || !*answer;
    if (!m_refreshFailed) {
        // An empty catalogue is taken for a hiccup: the goods shown stay.
        replaceProductCache(app.config, std::move(**answer));
        // Cleared before redraw() so that the reloaded goods show unfiltered; after a failed
        // reload the search stays.
        m_searchText.clear();
    }
    redraw();
}

void ProductsActivityState::tapProduct(const QString &code) {
    // The tapped row holds a code, and its product may have left the cache since the row was made;
    // such a tap does nothing.
    const Product *product = context().config.catalogue.product(code);
    if (!product)
        return;
    if (product->track == u"1")
        addPage<ScreenId::ProductDetails>(ProductDetailsArgs{*product});
    else
        addPage<ScreenId::Product>(ProductFormArgs{*product});
}

void ProductsActivityState::addProduct() {
    addPage<ScreenId::Product>(ProductFormArgs());
}

// An edit or delete is in the cache when the screen answers; an add shows when its reload arrives.
template <ScreenId id> QCoro::Task<> ProductsActivityState::addPage(ScreenArgsOf<id> args) {
    const QPointer<ProductsActivityState> self(this);
    const auto saved = co_await openScreen<id>(context().navigator, std::move(args));
    if (self && saved)
        redraw();
}

} // namespace tovira
