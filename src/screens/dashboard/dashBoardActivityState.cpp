#include "dashBoardActivityState.h"
#include "cartLines.h"
#include "catalogueOperations.h"
#include "config.h"
#include "keyboardActivityState.h"
#include "navigator.h"
#include "numberText.h"
#include "outsideLinks.h"
#include "preferences.h"
#include "standardDialogs.h"
#include "toviraApi.h"
#include "transferError.h"

#include <QDebug>
#include <QLoggingCategory>
#include <utility>

namespace tovira {

Q_LOGGING_CATEGORY(lcDashboard, "tovira.dashboard")

namespace {

const QString networkErrorTitle = QStringLiteral("Помилка мережі");
const QString userErrorTitle = QStringLiteral("Помилка отримання даних користувача");
const QString emptyCartTitle = QStringLiteral("Чек пустий");
const QString emptyCartMessage = QStringLiteral("Додайте товари в чек");
const QString allGoodsName = QStringLiteral("Всі");
const QString listModeText = QStringLiteral("0");
const QString gridModeText = QStringLiteral("1");

// The excise duty of the product's tax group, in percent; 0 when the group is not the user's or its
// rate is not a number.
double exciseRate(const Config &config, const Product &product) {
    const TaxGroup *group = config.taxGroupsMap.find(product.tax_group);
    return group ? num::parse(group->excise_prc).value_or(0) : 0;
}

QString cartForConsole(const Config &config) {
    QStringList lines;
    for (const auto &[code, quantity] : config.cart)
        lines.append(code + u'=' + quantity);
    return lines.join(u", ");
}

} // namespace

DashBoardActivityState::DashBoardActivityState(AppContext &context, const QVariantMap &args, QObject *parent)
    : ScreenState(context, parent)
    , m_reload(args.value(dashBoardArgs::reload).toBool())
    , m_goods(context.config) {
    connect(&context.config, &Config::cartChanged, this, &DashBoardActivityState::redraw);
}

int DashBoardActivityState::gridColumns(qreal width) {
    return width > 600 ? 4 : 3;
}

QStringList DashBoardActivityState::categoryNames() const {
    QStringList names;
    for (const Category &category : context().config.categories)
        names.append(category.name);
    return names;
}

void DashBoardActivityState::start() {
    if (std::exchange(m_started, true))
        return;
    const Config &config = context().config;
    const std::optional<QString> grid = config.prefs ? config.prefs->getString(prefKeys::grid) : std::nullopt;
    m_gridMode = grid == listModeText ? listModeText : gridModeText;
    // The goods already in the cache show at once; a reload brings a fresh index with its goods.
    useIndex(currentProductIndex(context().config));
    if (m_reload) {
        getuserapi();
        getproductsapi();
        qCInfo(lcDashboard).noquote() << "reload USER" << categoryNames().join(u", ");
    } else {
        m_loading = false;
    }
    redraw();
}

void DashBoardActivityState::selectCategory(int index) {
    if (index == m_currentCategory || index < 0 || index >= context().config.categories.size())
        return;
    m_currentCategory = index;
    refilter();
    emit changed();
}

void DashBoardActivityState::setSearchText(const QString &text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    refilter();
    emit changed();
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
        if (!product || (product->code != m_searchText && product->barcode != m_searchText))
            continue;
        if (match)
            return;
        match = product;
    }
    if (!match)
        return;
    const Product product = *match;
    addToCart(product);
    clearSearch();
}

void DashBoardActivityState::toggleGridMode() {
    m_gridMode = isGrid() ? listModeText : gridModeText;
    Preferences *prefs = context().config.prefs;
    if (!prefs || !prefs->setString(prefKeys::grid, m_gridMode))
        qCWarning(lcDashboard) << "The view mode could not be stored";
    emit changed();
}

void DashBoardActivityState::tapProduct(int row) {
    if (const Product *product = m_goods.productAt(row)) {
        const Product tapped = *product;
        addToCart(tapped);
    }
}

void DashBoardActivityState::openCart() {
    tidyCart(context().config);
    if (context().config.cart.isEmpty()) {
        oneButtonDialog(context().dialogs, this, emptyCartTitle, emptyCartMessage);
        return;
    }
    showCart();
}

QCoro::Task<> DashBoardActivityState::showCart() {
    const QPointer<DashBoardActivityState> self(this);
    co_await context().navigator.push(ScreenId::Cart);
    if (self)
        redraw();
}

void DashBoardActivityState::addToCart(const Product &product) {
    Config &config = context().config;
    const bool weighed = product.is_weight == u"1";
    if (weighed) {
        // The weight is asked for next; until it comes the line counts nothing.
        config.cart.insert(product.code, QStringLiteral("0"));
        m_editedCode = product.code;
    } else {
        const double quantity = num::parse(config.cart.value(product.code)).value_or(0);
        config.cart.insert(product.code, num::fixed(quantity + 1, 0));
    }
    emit config.cartChanged();
    if (weighed)
        editQuantity();
    if (exciseRate(config, product) > 0)
        showBarcodeScannerDialog(product.code);
    repeatAnimationOnce();
}

QCoro::Task<> DashBoardActivityState::editQuantity() {
    AppContext &app = context();
    // The answer belongs to the line that asked, even should the screen be gone by then.
    const QString code = m_editedCode;
    const Product *product = app.config.products.find(code);
    const KeyboardParams params{.title = product ? product->name : QString(),
                                .hint = QStringLiteral("Кількість, ") +
                                        (product ? product->units_name : QString()),
                                .value = num::fixed(0, weightDecimals),
                                .isDecimal = true,
                                .fractionDigits = weightDecimals};
    const ScreenResult typed = co_await app.navigator.push(ScreenId::Keyboard, params.toArgs());
    Config &config = app.config;
    if (!typed) {
        // Left without a weight: the line goes, with whatever discount and labels it carried.
        forgetLine(config, code);
        qCInfo(lcDashboard).noquote() << "cart:" << cartForConsole(config);
    } else if (config.cart.contains(code)) {
        config.cart.insert(code, typed->toString());
    } else {
        co_return;
    }
    emit config.cartChanged();
}

void DashBoardActivityState::showBarcodeScannerDialog(const QString &code) {
    auto *entry = new ExciseLabelEntry(context().config, code, this);
    connect(entry, &ExciseLabelEntry::finished, this, [this, entry] { exciseEntryFinished(entry); });
    m_exciseEntries.append(entry);
    if (m_exciseEntries.size() == 1)
        emit changed();
}

void DashBoardActivityState::exciseEntryFinished(ExciseLabelEntry *entry) {
    const bool wasOpen = exciseEntry() == entry;
    m_exciseEntries.removeOne(entry);
    entry->deleteLater();
    if (wasOpen)
        emit changed();
}

void DashBoardActivityState::repeatAnimationOnce() {
    emit pulse();
}

void DashBoardActivityState::startPosTerminalLink() {
    // The standing link to the POS terminal of the user's card payment type starts here, once the
    // user is loaded, without holding up the rest of the load. The link itself comes with the
    // card payment screens; until then a till pays cards without it.
}

QCoro::Task<> DashBoardActivityState::getuserapi() {
    const QPointer<DashBoardActivityState> self(this);
    const bool up = co_await online();
    if (!self || !up)
        co_return;
    AppContext &app = context();
    const Outcome<User> user = co_await app.api.getUser();
    if (!self)
        co_return;
    if (!user) {
        oneButtonDialog(app.dialogs, this, userErrorTitle, QString());
        co_return;
    }
    qCInfo(lcDashboard).noquote() << "USER response: user" << user->id << "of organisation" << user->orgId;
    app.config.applyUser(*user);
    startPosTerminalLink();
    emit changed();
}

QCoro::Task<> DashBoardActivityState::getproductsapi() {
    const QPointer<DashBoardActivityState> self(this);
    if (!co_await catalogueStepOnline())
        co_return;
    setLoading(true);
    AppContext &app = context();
    Outcome<ProductCatalogue> catalogue = co_await getProductCatalogue(app.api, app.settings);
    if (!self)
        co_return;
    if (!catalogue) {
        showTransferError(app.dialogs, this, catalogue.reason);
        setLoading(false);
        co_return;
    }
    // An empty answer is taken for a hiccup of the back office: the goods already shown stay.
    if (replaceProductCache(app.config, std::move(*catalogue))) {
        useIndex(app.config.productIndex);
        redraw();
    }
    co_await getcategoriesapi();
}

QCoro::Task<> DashBoardActivityState::getcategoriesapi() {
    const QPointer<DashBoardActivityState> self(this);
    if (!co_await catalogueStepOnline())
        co_return;
    AppContext &app = context();
    QList<Category> &categories = app.config.categories;
    const QString selectedId = selectedCategoryId();
    categories.clear();
    Outcome<Categories> answer = co_await getcategories(app.api);
    if (!self)
        co_return;
    categories.append(Category{QString(), allGoodsName});
    if (answer) {
        for (Category &category : answer->data) {
            app.config.categoriesMap.insert(category.id, category);
            categories.append(std::move(category));
        }
    }
    // The page shown stays when its category is still there.
    m_currentCategory = 0;
    for (qsizetype i = 0; i < categories.size(); ++i)
        if (categories[i].id == selectedId)
            m_currentCategory = int(i);
    refilter();
    emit changed();
    co_await getcustomersapi();
}

QCoro::Task<> DashBoardActivityState::getcustomersapi() {
    const QPointer<DashBoardActivityState> self(this);
    if (!co_await catalogueStepOnline())
        co_return;
    AppContext &app = context();
    Outcome<Customers> customers = co_await getCustomers(app.api);
    if (!self)
        co_return;
    if (!customers) {
        showTransferError(app.dialogs, this, customers.reason);
        setLoading(false);
        co_return;
    }
    for (Customer &customer : customers->data) {
        const QString id = customer.id;
        app.config.customers.insert(id, std::move(customer));
    }
    setLoading(false);
}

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
    emit changed();
}

void DashBoardActivityState::useIndex(std::shared_ptr<const CatalogueIndex> index) {
    m_goods.setIndex(std::move(index));
}

void DashBoardActivityState::refilter() {
    m_goods.setFilter(selectedCategoryId(), m_searchText);
}

QString DashBoardActivityState::selectedCategoryId() const {
    const QList<Category> &categories = context().config.categories;
    return m_currentCategory < categories.size() ? categories[m_currentCategory].id : QString();
}

void DashBoardActivityState::redraw() {
    // Dropping the lines of goods that left the catalogue announces a cart change of its own.
    if (std::exchange(m_redrawing, true))
        return;
    Config &config = context().config;
    const double subtotal = calculateTotal(config);
    m_cartEmpty = config.cart.isEmpty();
    m_cartText = m_cartEmpty ? emptyCartText() : num::fixed(subtotal, 2) + u' ' + config.currencyLabel;
    m_redrawing = false;
    emit changed();
}

} // namespace tovira
