/*
 * Holds the values of the product form and carries them to the back office and the shared
 * catalogue. The constructor fills the fields from the given product, and whether m_product is set
 * then tells an edit from an add. Setters and choose change fields and emit changed; save and
 * remove start coroutines that check the network, send the request and, once it is accepted,
 * update the catalogue and close the form. m_loading turns away a second save or delete meanwhile.
 * The form may be destroyed while a coroutine waits, so a QPointer is checked after each wait
 * before members are touched.
 */
#include "product/productActivityState.h"

#include "api/toviraApi.h"
#include "catalogue/catalogueOperations.h"
#include "common/catalogueReloads.h"
#include "common/transferError.h"
#include "config/config.h"
#include "utils/decimalTextInputFormatter.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QPointer>
#include <QVariantMap>
#include <boost/json/object.hpp>

namespace tovira {

namespace {

// Serves both as the button's text while no category name is known and as the title of the
// category dialog.
const QString chooseCategoryText = QStringLiteral("Оберіть категорію");
// Display only: on an add with no unit chosen the button reads this, while saveQuery sends an
// empty unitsCode.
const QString newUnitText = QStringLiteral("шт");
const QString newTaxGroupText = QStringLiteral("Не обов‘язково");
// What an edit shows for a unit or tax group the user's lists do not know.
const QString unknownUnitText = QStringLiteral("Шт");
const QString unknownTaxGroupText = QStringLiteral("Ні");

// Pairs an id with its name from a lookup map. An id the map lacks is kept beside the fallback
// text, so a save sends it back unchanged: units_code "9" with no such unit gives {"Шт", "9"}.
template <typename Map, typename Name>
ProductActivityState::Choice loaded(const QString &id, const Map &map, Name name, const QString &unknown) {
    const auto *found = map.find(id);
    return {found ? name(*found) : unknown, id};
}

QString shownOr(const QString &shown, const QString &empty) {
    return shown.isEmpty() ? empty : shown;
}

boost::json::object jsonQuery(const QList<std::pair<QString, QString>> &pairs) {
    boost::json::object query;
    for (const auto &[key, value] : pairs) {
        // The length must be counted in UTF-8 bytes, not characters: "шт" is 2 characters but 4
        // bytes, so the QString's size would cut it in half. The JSON value copies the text, so
        // the buffer may end with this loop step.
        const QByteArray text = value.toUtf8();
        query[key.toStdString()] = boost::json::string_view(text.constData(), std::size_t(text.size()));
    }
    return query;
}

// Built outside the coroutine: GCC 12 cannot take an initializer list inside one.
boost::json::object deleteQuery(const QString &code) {
    return jsonQuery({{QStringLiteral("code"), code}});
}

} // namespace

ProductActivityState::ProductActivityState(AppContext &context, const ProductFormArgs &args, QObject *parent)
    : ScreenState(context, parent)
    , m_product(args.product) {
    // An add keeps the fields and choices empty; the texts on its choice buttons are fallbacks
    // from shownOr, not stored values.
    if (!m_product)
        return;
    const CatalogueCache &catalogue = context.config.catalogue;
    m_name = m_product->name;
    m_price = m_product->priceRetailUAH;
    m_barcode = m_product->barcode;
    m_description = m_product->description;
    m_uktzed = m_product->code_uktzed;
    // The fallback is empty here, so a category missing from the list shows the prompt to choose
    // one, yet its id is kept and still passes the category check of a save.
    m_category = loaded(
        m_product->categoryId, catalogue.categoriesMap(),
        [](const Category &category) { return category.name; }, QString());
    m_unit = loaded(
        m_product->units_code, catalogue.unitsMap(), [](const Unit &unit) { return unit.units_name; },
        unknownUnitText);
    m_taxGroup = loaded(
        m_product->tax_group, catalogue.taxGroupsMap(),
        [](const TaxGroup &group) { return group.group_name; }, unknownTaxGroupText);
}

// Reads the product as it was when the form opened, not the name being typed, which is why the
// property can be constant.
QString ProductActivityState::title() const {
    return m_product ? m_product->name : QStringLiteral(" ");
}

QString ProductActivityState::buttonText() const {
    return m_product ? QStringLiteral("Зберегти") : QStringLiteral("Додати");
}

QString ProductActivityState::categoryText() const {
    return shownOr(m_category.shown, chooseCategoryText);
}

QString ProductActivityState::unitText() const {
    return shownOr(m_unit.shown, newUnitText);
}

QString ProductActivityState::taxGroupText() const {
    return shownOr(m_taxGroup.shown, newTaxGroupText);
}

// An equal text emits nothing, so a view that writes back the value it was just given does not set
// off another round of updates.
void ProductActivityState::setText(QString &field, const QString &text) {
    if (field == text)
        return;
    field = text;
    emit changed();
}

void ProductActivityState::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

QString ProductActivityState::chooserTitle(Chooser chooser) const {
    switch (chooser) {
    case Chooser::Category:
        return chooseCategoryText;
    case Chooser::Unit:
        return QStringLiteral("Оберіть одиницю виміну");
    case Chooser::TaxGroup:
        return QStringLiteral("Оберіть податок");
    }
    return QString();
}

// The one place that decides order and filtering for a chooser: choices shows this list and choose
// indexes into it, so a filter added in just one of them would make a tap pick the wrong entry.
// Categories and tax groups with an empty id are left out; units are not filtered.
QList<ProductActivityState::Choice> ProductActivityState::choiceList(Chooser chooser) const {
    const CatalogueCache &catalogue = context().config.catalogue;
    QList<Choice> list;
    if (chooser == Chooser::Category) {
        for (const Category &category : catalogue.categories())
            if (!category.id.isEmpty())
                list.append({category.name, category.id});
    } else if (chooser == Chooser::Unit) {
        for (const Unit &unit : catalogue.units())
            list.append({unit.units_name, unit.units_code});
    } else {
        for (const TaxGroup &group : catalogue.taxGroups())
            if (!group.group_id.isEmpty())
                list.append({group.group_name, group.group_id});
    }
    return list;
}

QVariantList ProductActivityState::choices(Chooser chooser) const {
    QVariantList buttons;
    for (const Choice &choice : choiceList(chooser))
        buttons.append(
            QVariantMap{{QStringLiteral("shown"), choice.shown}, {QStringLiteral("id"), choice.id}});
    return buttons;
}

void ProductActivityState::choose(Chooser chooser, int index) {
    const QList<Choice> list = choiceList(chooser);
    // The index comes from the view; one outside the list leaves the earlier choice as it was.
    if (index < 0 || index >= list.size())
        return;
    Choice &target = chooser == Chooser::Category ? m_category
                     : chooser == Chooser::Unit   ? m_unit
                                                  : m_taxGroup;
    target = list[index];
    emit changed();
}

// The order matters inside this class too, since edited reads the price by position. An edit puts
// code, name and priceRetailUAH at 0, 1 and 2; an add has no code, so its price is at 1.
QList<std::pair<QString, QString>> ProductActivityState::saveQuery() const {
    QList<std::pair<QString, QString>> query;
    if (m_product)
        query.append({QStringLiteral("code"), m_product->code});
    query.append({{QStringLiteral("name"), m_name},
                  {QStringLiteral("priceRetailUAH"), m_price.isEmpty() ? QStringLiteral("0") : m_price},
                  {QStringLiteral("categoryId"), m_category.id},
                  {QStringLiteral("description"), m_description},
                  {QStringLiteral("unitsCode"), m_unit.id},
                  {QStringLiteral("barcode"), m_barcode},
                  {QStringLiteral("tax_group"), m_taxGroup.id},
                  {QStringLiteral("code_uktzed"), m_uktzed}});
    return query;
}

// The current price goes in with the new text so that a refused edit can come back as the old
// price, which setText takes as no change.
void ProductActivityState::setPrice(const QString &text) {
    setText(m_price, applyDecimalEdit(m_price, text, priceDecimals));
}

// Needs m_product, so it is for edits alone. It starts from a copy of the opened product, so
// fields the form does not own keep their values.
Product ProductActivityState::edited() const {
    Product product = *m_product;
    const QList<std::pair<QString, QString>> sent = saveQuery();
    product.name = m_name;
    // Taken from the query rather than m_price, so the cache gets the "0" that was sent for an
    // empty price. Position 2 holds because an edit's query begins with the code.
    product.priceRetailUAH = sent[2].second;
    product.categoryId = m_category.id;
    product.description = m_description;
    // Must come before units_code is overwritten below, as the old code is what reveals a change.
    // An unchanged unit keeps the name the product came with, even if the user's list lacks it; a
    // new code without a list entry gets an empty name.
    if (product.units_code != m_unit.id) {
        const Unit *unit = context().config.catalogue.unitsMap().find(m_unit.id);
        product.units_name = unit ? unit->units_name : QString();
    }
    product.units_code = m_unit.id;
    product.barcode = m_barcode;
    product.code_uktzed = m_uktzed;
    product.tax_group = m_taxGroup.id;
    return product;
}

// The answer may hold no product, or one with a different code; in both cases the form's own
// values are used for the cache.
Product ProductActivityState::saved(const std::optional<Product> &answered) const {
    return answered && answered->code == m_product->code ? *answered : edited();
}

void ProductActivityState::save() {
    if (m_loading || closed())
        return;
    productapi();
}

// Tells the user and ends the loading state itself when there is no network, so callers just
// return on false. False also means that the form is gone, so a caller must not touch members
// after it.
QCoro::Task<bool> ProductActivityState::online() {
    const QPointer<ProductActivityState> self(this);
    const bool up = co_await checkInternet(context().connectivity);
    if (!self)
        co_return false;
    if (!up) {
        oneButtonDialog(context().dialogs, this, noNetworkTitle, QString());
        setLoading(false);
    }
    co_return up;
}

// Loading is set before the first wait, so a second tap on the button is turned away by save while
// the network is still being checked.
QCoro::Task<> ProductActivityState::productapi() {
    const QPointer<ProductActivityState> self(this);
    AppContext &app = context();
    setLoading(true);
    if (!co_await online() || !self)
        co_return;
    // One message at a time, the name before the category. The other fields may stay empty.
    const QString missing = m_name.isEmpty() ? QStringLiteral("Введіть назву товару")
                            : m_category.id.isEmpty() ? QStringLiteral("Оберіть категорію товару")
                                                      : QString();
    if (!missing.isEmpty()) {
        oneButtonDialog(app.dialogs, this, missing, QString());
        setLoading(false);
        co_return;
    }
    const QString path =
        m_product ? QStringLiteral("catalog/product_update") : QStringLiteral("catalog/product_add");
    const Outcome<std::optional<Product>> answer =
        co_await update(app.api, app.settings.imageHost, path, jsonQuery(saveQuery()));
    if (!self)
        co_return;
    setLoading(false);
    if (!answer) {
        oneButtonDialog(app.dialogs, this, QStringLiteral("Помилка."), refusalText(answer.reason));
        co_return;
    }
    // An edit replaces one product in the cache. An add has no local product to put there, so the
    // goods are loaded again; that reload is not awaited and the form closes at once.
    if (m_product)
        app.config.catalogue.putProduct(saved(*answer));
    else
        regetproductsapi(app);
    close(QVariant::fromValue(QString()));
}

// deleteProduct reads m_product without a check of its own, so an add must be stopped here.
void ProductActivityState::remove() {
    if (!m_product || m_loading || closed())
        return;
    deleteProduct();
}

QCoro::Task<> ProductActivityState::deleteProduct() {
    const QPointer<ProductActivityState> self(this);
    AppContext &app = context();
    const bool confirmed = co_await twoButtonDialog(app.dialogs, this, QStringLiteral("Видалити"),
                                                    QStringLiteral("Ви дійсно хочете видалити з каталогу ") +
                                                        m_product->name + u'?');
    if (!self || !confirmed)
        co_return;
    // Set after the question is answered, so a declined delete has no loading state to undo.
    setLoading(true);
    if (!co_await online() || !self)
        co_return;
    const ApiResult answer =
        co_await app.api.api(QStringLiteral("catalog/product_delete"), deleteQuery(m_product->code));
    if (!self)
        co_return;
    setLoading(false);
    if (!answer.accepted()) {
        // The back office says why (the product is gone already, the key is signed out, ...).
        oneButtonDialog(app.dialogs, this, QStringLiteral("Помилка"), refusalText(answer.refusal));
        co_return;
    }
    const QString code = m_product->code;
    // Asked before the removal: afterwards the line has already left the cart and the user would
    // not be told why the receipt changed.
    const bool inCart = app.config.sale.cart().contains(code);
    // The cart drops the line itself when the goods change.
    app.config.catalogue.removeProduct(code);
    if (inCart)
        oneButtonDialog(
            app.dialogs, this, QStringLiteral("Товар прибрано з чека"),
            QStringLiteral("«%1» видалено з каталогу, тому його більше немає в чеку.").arg(m_product->name));
    close(QVariant::fromValue(QString()));
}

} // namespace tovira
