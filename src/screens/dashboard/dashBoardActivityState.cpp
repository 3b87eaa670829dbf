/*
 * Runs the cashier's home screen over the shared state in the app context: start() picks the view
 * mode, shows the cached goods and, on a reload, sets off the user load and the catalogue chain
 * side by side. Taps and scanned codes end in addToCart(), which changes the sale; the sale's
 * signal then brings redraw() to renew the cart button. Category and search both pass through
 * refilter() to the one rows model. The loads are coroutines, so after a wait they make sure the
 * screen still exists before they touch its members.
 */
#include "dashboard/dashBoardActivityState.h"
#include "common/saleSeams.h"

#include "api/toviraApi.h"
#include "catalogue/catalogueLoader.h"
#include "catalogue/catalogueOperations.h"
#include "common/transferError.h"
#include "config/config.h"
#include "dashboard/weighedQuantity.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "text/numberText.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>
#include <utility>

namespace tovira {

Q_LOGGING_CATEGORY(lcDashboard, "tovira.dashboard")

namespace {

const QString networkErrorTitle = QStringLiteral("Помилка мережі");
const QString userErrorTitle = QStringLiteral("Помилка отримання даних користувача");
const QString emptyCartTitle = QStringLiteral("Чек пустий");
const QString emptyCartMessage = QStringLiteral("Додайте товари в чек");
const QString listModeText = QStringLiteral("0");
const QString gridModeText = QStringLiteral("1");
const QString refundTitle = QStringLiteral("Повернення");

} // namespace

DashBoardActivityState::DashBoardActivityState(AppContext &context, const DashBoardArgs &args,
                                               QObject *parent)
    : ScreenState(context, parent)
    , m_reload(args.reload)
    // Only a reload loads: a dashboard that does not (the next sale's) never shows the overlay, which
    // its view reads once when it is made.
    , m_loading(args.reload)
    , m_goods(context.config)
    , m_exciseLabels(context.config.sale, this)
    , m_drawer(context, this) {
    connect(&context.config.sale, &SaleInProgress::changed, this, &DashBoardActivityState::redraw);
    connect(&m_exciseLabels, &ExciseLabelQueue::currentChanged, this,
            &DashBoardActivityState::exciseEntryChanged);
    connect(&m_drawer, &DashBoardDrawerState::productsClosed, this, &DashBoardActivityState::reloadGoods);
    // Goods written by someone else (a dashboard closed before its answer came, a product form) make the
    // index shown stale. Queued, so that a fresh cache has its own index by then; a load of this screen's
    // own shows its goods itself.
    connect(
        &context.config.catalogue, &CatalogueCache::productsChanged, this,
        [this] {
            if (m_started && !m_loading)
                useIndex(currentProductIndex(this->context().config));
        },
        Qt::QueuedConnection);
}

// The width must be above 600 for four columns: 600 gives 3, 601 gives 4.
int DashBoardActivityState::gridColumns(qreal width) {
    return width > 600 ? 4 : 3;
}

QStringList DashBoardActivityState::categoryNames() const {
    QStringList names;
    for (const Category &category : context().config.catalogue.categories())
        names.append(category.name);
    return names;
}

void DashBoardActivityState::start() {
    // A second call finds m_started already true and leaves, so the loads are not set off twice.
    if (std::exchange(m_started, true))
        return;
    const Config &config = context().config;
    const std::optional<QString> grid =
        config.prefs() ? config.prefs()->getString(prefKeys::grid) : std::nullopt;
    // Only a stored "0" gives the list. With no preferences, no stored value or any other text the
    // grid is used, whatever m_gridMode held before.
    m_gridMode = grid == listModeText ? listModeText : gridModeText;
    emit modeChanged();
    // The goods already in the cache show at once; a reload brings a fresh index with its goods.
    useIndex(currentProductIndex(context().config));
    if (m_reload) {
        // None of these is awaited: a QCoro task runs up to its first wait when it is called, then
        // start() goes on. The lines below must therefore not count on any answer being in.
        m_drawer.settleLostSales();
        getuserapi();
        getproductsapi();
        qCInfo(lcDashboard).noquote() << "reload USER" << categoryNames().join(u", ");
    }
    m_drawer.refresh();
    redraw();
}

void DashBoardActivityState::selectCategory(int index) {
    // The open tab or an index outside the list changes nothing: with 5 categories, 0 to 4 are
    // taken, -1 and 5 are not.
    if (index == m_currentCategory || index < 0 || index >= context().config.catalogue.categories().size())
        return;
    m_currentCategory = index;
    refilter();
    emit categoriesChanged();
}

void DashBoardActivityState::setSearchText(const QString &text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    // The rows are filtered before the signal, so a view that reacts to it finds the goods for the
    // new text. m_currentCategory is left alone, so clearing the text brings back the tab that was
    // open.
    refilter();
    emit searchChanged();
}

void DashBoardActivityState::clearSearch() {
    setSearchText(QString());
}

void DashBoardActivityState::submitSearch() {
    if (m_searchText.isEmpty())
        return;
    // The goods shown for the text are its name matches and its exact code and barcode matches;
    // a scanned code must name one of them alone.
    const Product *match = nullptr;
    for (int row = 0; row < m_goods.count(); ++row) {
        const Product *product = m_goods.productAt(row);
        // Rows listed for their name alone are passed over. For the text "482" a product with
        // barcode 482 counts, one merely named "Tea 482" does not.
        if (!product || (product->code != m_searchText && product->barcode != m_searchText))
            continue;
        // A second product with that code or barcode makes the scan ambiguous, so nothing is added
        // and the text stays in the field.
        if (match)
            return;
        match = product;
    }
    if (!match)
        return;
    // Copied because match points at a product handed out by the model. addToCart() sets off
    // signals and dialogs while it still reads the product, which must not depend on the model's
    // goods staying as they are.
    const Product product = *match;
    addToCart(product);
    // The field is emptied even when a refund refused the product, so the next scan starts from an
    // empty text.
    clearSearch();
}

void DashBoardActivityState::toggleGridMode() {
    m_gridMode = isGrid() ? listModeText : gridModeText;
    Preferences *prefs = context().config.prefs();
    // A failure to store is only logged: the new mode still holds on this screen.
    if (!prefs || !prefs->setString(prefKeys::grid, m_gridMode))
        qCWarning(lcDashboard) << "The view mode could not be stored";
    emit modeChanged();
}

void DashBoardActivityState::tapProduct(int row) {
    if (const Product *product = m_goods.productAt(row)) {
        const Product tapped = *product;
        addToCart(tapped);
    }
}

void DashBoardActivityState::openCart() {
    if (context().config.sale.isEmpty()) {
        oneButtonDialog(context().dialogs, this, emptyCartTitle, emptyCartMessage);
        return;
    }
    showCart();
}

void DashBoardActivityState::reloadGoods() {
    // The chain is not awaited, so the cart button is redrawn without waiting for the goods; the
    // chain redraws it again once the products are in.
    getproductsapi();
    redraw();
}

QCoro::Task<> DashBoardActivityState::showCart() {
    const QPointer<DashBoardActivityState> self(this);
    co_await openScreen<ScreenId::Cart>(context().navigator);
    if (self)
        redraw();
}

QString DashBoardActivityState::refundBanner() const {
    return context().config.sale.refundBanner();
}

void DashBoardActivityState::addToCart(const Product &product) {
    const AddedProduct added = context().config.sale.addProduct(product);
    // A refusal ends the call here, so a product that did not go in brings no keypad, label dialog
    // or pulse.
    if (!added.refusal.isEmpty()) {
        oneButtonDialog(context().dialogs, this, refundTitle, added.refusal);
        return;
    }
    // The two needs are tested one after the other, so one product can ask for both its weight and
    // its label. Nothing is awaited here.
    if (added.needsWeight) {
        m_editedCode = product.code;
        askWeighedQuantity(context(), product.code, weightDecimals);
    }
    if (added.needsExciseLabel)
        m_exciseLabels.ask(product.code);
    repeatAnimationOnce();
}

void DashBoardActivityState::repeatAnimationOnce() {
    emit pulse();
}

// Runs beside the catalogue chain and leaves the overlay alone. Without a network it ends after
// the message from online(); when the load fails, the drawer is not refreshed and acquiring is not
// told.
QCoro::Task<> DashBoardActivityState::getuserapi() {
    const QPointer<DashBoardActivityState> self(this);
    const bool up = co_await online();
    if (!self || !up)
        co_return;
    AppContext &app = context();
    const Outcome<User> user = co_await loadUser(app.api, app.config);
    if (!self)
        co_return;
    if (!user) {
        oneButtonDialog(app.dialogs, this, userErrorTitle, QString());
        co_return;
    }
    qCInfo(lcDashboard).noquote() << "USER response: user" << user->id << "of organisation" << user->orgId;
    m_drawer.refresh();
    if (app.acquiring)
        app.acquiring->userLoaded();
}

QCoro::Task<> DashBoardActivityState::getproductsapi() {
    const QPointer<DashBoardActivityState> self(this);
    if (!co_await catalogueStepOnline())
        co_return;
    // On a start with reload the flag is already true; for a reload after the drawer's catalogue
    // closes, this raises the overlay.
    setLoading(true);
    AppContext &app = context();
    const Outcome<void> loaded = co_await loadProducts(app.api, app.settings, app.config);
    if (!self)
        co_return;
    if (!loaded) {
        showTransferError(app.dialogs, this, loaded.reason);
        // The chain stops here, so the overlay has to be taken down here too; categories and
        // customers are not asked for after failed products.
        setLoading(false);
        co_return;
    }
    // The productsChanged handler does nothing while m_loading is true, so the new index has to be
    // handed to the rows here.
    useIndex(currentProductIndex(app.config));
    redraw();
    co_await getcategoriesapi();
}

QCoro::Task<> DashBoardActivityState::getcategoriesapi() {
    const QPointer<DashBoardActivityState> self(this);
    if (!co_await catalogueStepOnline())
        co_return;
    AppContext &app = context();
    // m_currentCategory is only a position, so the id is noted before the load can replace the
    // list. If the open category moves from position 2 to 4, the loop below finds its id and sets
    // 4; if it is gone, 0 stays.
    const QString selectedId = selectedCategoryId();
    co_await loadCategories(app.api, app.config);
    if (!self)
        co_return;
    // The page shown stays when its category is still there.
    const QList<Category> categories = app.config.catalogue.categories();
    m_currentCategory = 0;
    for (qsizetype i = 0; i < categories.size(); ++i)
        if (categories[i].id == selectedId)
            m_currentCategory = int(i);
    refilter();
    emit categoriesChanged();
    co_await getcustomersapi();
}

QCoro::Task<> DashBoardActivityState::getcustomersapi() {
    const QPointer<DashBoardActivityState> self(this);
    if (!co_await catalogueStepOnline())
        co_return;
    AppContext &app = context();
    const Outcome<void> loaded = co_await loadCustomers(app.api, app.config);
    if (!self)
        co_return;
    // A failure is shown but still falls through to setLoading(false), since this is the last step
    // of the chain.
    if (!loaded)
        showTransferError(app.dialogs, this, loaded.reason);
    setLoading(false);
}

// True means that the network is up and the screen still exists, so a caller can go on to use
// members without a test of its own. On false it just returns: the overlay is already down or the
// screen is gone.
QCoro::Task<bool> DashBoardActivityState::catalogueStepOnline() {
    const QPointer<DashBoardActivityState> self(this);
    const bool up = co_await online();
    if (self && !up)
        setLoading(false);
    co_return up && !self.isNull();
}

QCoro::Task<bool> DashBoardActivityState::online() {
    const QPointer<DashBoardActivityState> self(this);
    const bool up = co_await checkInternet(context().connectivity);
    if (!self)
        co_return false;
    if (!up)
        oneButtonDialog(context().dialogs, this, networkErrorTitle, QString());
    co_return up;
}

void DashBoardActivityState::setLoading(bool loading) {
    m_loading = loading;
    emit loadingChanged();
}

void DashBoardActivityState::useIndex(std::shared_ptr<const CatalogueIndex> index) {
    m_goods.setIndex(std::move(index));
}

void DashBoardActivityState::refilter() {
    m_goods.setFilter(selectedCategoryId(), m_searchText);
}

QString DashBoardActivityState::selectedCategoryId() const {
    const QList<Category> categories = context().config.catalogue.categories();
    // While the category list is empty even position 0 is past its end, hence the bounds test and
    // the empty id.
    return m_currentCategory < categories.size() ? categories[m_currentCategory].id : QString();
}

void DashBoardActivityState::redraw() {
    const SaleInProgress &sale = context().config.sale;
    m_cartEmpty = sale.isEmpty();
    // A subtotal of 12.5 gives "12.50", a space and the currency label; an empty cart gives "0.00"
    // without a label.
    m_cartText =
        m_cartEmpty ? emptyCartText() : num::fixed(sale.subtotal(), 2) + u' ' + SaleInProgress::currencyLabel;
    // Sent even when both figures are unchanged, because the refund banner shares this signal and
    // is read straight from the sale.
    emit cartChanged();
}

} // namespace tovira
