/*
 * Drives the product list, product form and stock movement states without loading a view, over a
 * small fixed catalogue. List tests search and tap the cached goods. Form tests choose by position
 * in the form's own choice lists, then read back the shown texts and the name and value pairs a
 * save would send. Paging tests queue the stock service's answers before the first request, walk
 * through start(), reachedEnd() and refresh(), and compare the offsets asked for. They wait for
 * fetching() to end between these steps, because the end of the list asks for nothing while a
 * request is out.
 */
#include "fixtures/appFixture.h"
#include "fixtures/products.h"
#include "people/stockPages.h"
#include "product/productActivityState.h"
#include "productDetails/productDetailsActivityState.h"
#include "products/productsActivityState.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira;
using namespace tovira::test;

namespace {

using Move = RecordingNavigator::Move;
using Chooser = ProductActivityState::Chooser;
using Pairs = QList<std::pair<QString, QString>>;

// The defaults make a priced, untracked product in a known category, so a test names only what it
// varies.
Product product(const QString &code, const QString &name, const QString &categoryId = QStringLiteral("c1"),
                const QString &price = QStringLiteral("10.00"), const QString &track = QStringLiteral("0")) {
    // Id and barcode are derived from the code: "104" gives "id-104" and "482000104". The barcode
    // search and the stock query's product_u_id are checked against these forms. Designated
    // initializers must keep the order in which Product declares its fields.
    return Product{.code = code,
                   .id = QStringLiteral("id-") + code,
                   .name = name,
                   .barcode = QStringLiteral("482000") + code,
                   .categoryId = categoryId,
                   .track = track,
                   .priceRetailUAH = price};
}

// Categories "Напої" (c1) and "Бакалія" (c2); units шт (u1), кг (u2); tax groups A and excise B.
void fillCatalogue(Config &config) {
    config.catalogue.replaceCategories({{"c1", "Напої"}, {"c2", "Бакалія"}});
    User user;
    user.units = {{"u1", "шт"}, {"u2", "кг"}};
    // The first group has an empty id but a name. A product with an empty tax group therefore
    // finds "Без групи", while the chooser does not offer that group.
    user.tax_groups = {
        {"", "Без групи", "", "0", "0"}, {"t1", "ПДВ 20%", "А", "20", "0"}, {"t2", "Акциз", "Б", "20", "5"}};
    config.catalogue.applyUser(user);
    // Each product has its own role: 102 has price "-1", 103 an empty price and the category c9
    // that does not exist, 104 is tracked, and the one coded "kava" has a name without that word.
    // Tests also count on there being five.
    for (const Product &good : {product("101", "Кава мелена", "c2", "120.50"),
                                product("102", "Чай", "c1", "-1"), product("103", "Чорна КАВА", "c9", ""),
                                product("104", "Вода", "c1", "15", "1"), product("kava", "Цукор", "c2")})
        config.catalogue.putProduct(good);
}

// Joins text and id, as in "Напої=c1", so one list comparison covers both along with the order.
QStringList texts(const QList<ProductActivityState::Choice> &choices) {
    QStringList shown;
    for (const auto &choice : choices)
        shown.append(choice.shown + u'=' + choice.id);
    return shown;
}

// The quantity is fixed at "2", which is why the expected row texts begin with "2 x". Mind the
// order: the helper takes the time before the sale, while ProductStock is filled with the sale
// before the time.
ProductStock movement(const QString &type, const QString &at, const QString &sale = {}) {
    return {QStringLiteral("2"), type, sale, at};
}

} // namespace

// Has no init() slot and no fields: every test builds what it needs, so tests can run alone or in
// another order.
class ProductsStateTest : public QObject {
    Q_OBJECT

private slots:
    void searchRows_data();
    void searchRows();
    void rowTexts_data();
    void rowTexts();
    void tapsOpenByTracking();
    void failedReloadKeepsTheGoods();
    void shownChoices_data();
    void shownChoices();
    void choiceDialogs();
    void newProductQuery();
    void editQueryKeepsTheCode();
    void priceKeys_data();
    void priceKeys();
    void validationOrder_data();
    void validationOrder();
    void declinedDeleteSendsNothing();
    void movementRows_data();
    void movementRows();
    void movementsByDay();
    void pagingAndPullDown();
    void failedPageIsAskedAgain();
    void failedPullDownKeepsTheList();
};

void ProductsStateTest::searchRows_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("all") << "" << QStringList{"101", "102", "103", "104", "kava"};
    // Matches "Кава мелена" and "Чорна КАВА". The product coded "kava" is named "Цукор" and stays
    // out.
    QTest::newRow("кава: names only, either case") << "кава" << QStringList{"101", "103"};
    // A product with exactly this code is in the cache, so an empty result proves that codes are
    // not searched. The next row does the same with the barcode of 101.
    QTest::newRow("not by code") << "kava" << QStringList{};
    QTest::newRow("not by barcode") << "482000101" << QStringList{};
}

void ProductsStateTest::searchRows() {
    QFETCH(QString, search);
    QFETCH(QStringList, codes);
    AppFixture app;
    fillCatalogue(app.config);
    ProductsActivityState state(app.context);
    state.setSearchText(search);
    QCOMPARE(state.rowCodes(), codes);
}

void ProductsStateTest::rowTexts_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("tracked");
    QTest::newRow("priced, known category") << "101"
                                            << "Бакалія"
                                            << "120.50" << false;
    // "-1" is shown as no price at all, just like the empty price in the next row.
    QTest::newRow("price -1") << "102"
                              << "Напої"
                              << "" << false;
    QTest::newRow("no price, unknown category") << "103"
                                                << ""
                                                << "" << false;
    QTest::newRow("tracked") << "104"
                             << "Напої"
                             << "15" << true;
}

void ProductsStateTest::rowTexts() {
    QFETCH(QString, code);
    QFETCH(QString, category);
    QFETCH(QString, price);
    QFETCH(bool, tracked);
    AppFixture app;
    fillCatalogue(app.config);
    ProductsActivityState state(app.context);
    QAbstractItemModel *rows = state.rows();
    // Finds the row through rowCodes(), so it relies on the model listing products in that same
    // order. A code that is not there gives -1 and with it an invalid index.
    const QModelIndex at = rows->index(int(state.rowCodes().indexOf(code)), 0);
    QCOMPARE(rows->data(at, ProductsListModel::CategoryRole).toString(), category);
    QCOMPARE(rows->data(at, ProductsListModel::PriceRole).toString(), price);
    QCOMPARE(rows->data(at, ProductsListModel::TrackedRole).toBool(), tracked);
}

// Tracking decides where a tap leads: 104 has track "1" and opens its movements, 101 has "0" and
// opens the form filled with it. Adding opens the same form without a product.
void ProductsStateTest::tapsOpenByTracking() {
    AppFixture app;
    fillCatalogue(app.config);
    ProductsActivityState state(app.context);
    state.tapProduct("104");
    state.tapProduct("101");
    state.addProduct();
    QCOMPARE(app.navigator.steps.size(), 3);
    QCOMPARE(app.navigator.steps[0].id, ScreenId::ProductDetails);
    QCOMPARE(app.navigator.steps[0].args.value<ProductDetailsArgs>().product.code, QStringLiteral("104"));
    QCOMPARE(app.navigator.steps[1].id, ScreenId::Product);
    QCOMPARE(app.navigator.steps[1].args.value<ProductFormArgs>().product->code, QStringLiteral("101"));
    QCOMPARE(app.navigator.steps[2].id, ScreenId::Product);
    QVERIFY(!app.navigator.steps[2].args.value<ProductFormArgs>().product);
}

// No connection, or a back office that does not answer: marked failed, no dialog, the goods stay.
void ProductsStateTest::failedReloadKeepsTheGoods() {
    // Both causes must end alike, so one body checks them, with a fresh fixture each time round.
    for (const bool online : {false, true}) {
        AppFixture app;
        fillCatalogue(app.config);
        app.connectivity.type = online ? ConnectionType::Wifi : ConnectionType::None;
        ProductsActivityState state(app.context);
        state.setSearchText("кава");
        state.refresh();
        // No dialog marks the end of this failure, so the end of refreshing is what the test waits
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(!state.refreshing(), 20000);
        QVERIFY(state.refreshFailed());
        QVERIFY(app.dialogs.shown.isEmpty());
        // Counted in the catalogue because the search leaves only two rows.
        QCOMPARE(app.config.catalogue.products().size(), 5);
        QCOMPARE(state.searchText(), QStringLiteral("кава"));
    }
}

void ProductsStateTest::shownChoices_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("categoryId");
    QTest::addColumn<QString>("unitCode");
    QTest::addColumn<QString>("taxGroup");
    QTest::addColumn<QStringList>("shown");
    // The unit reads "шт" although nothing has been chosen; a new product's query still sends an
    // empty unitsCode.
    QTest::newRow("new") << false << ""
                         << ""
                         << "" << QStringList{"Оберіть категорію", "шт", "Не обов‘язково"};
    QTest::newRow("known") << true << "c2"
                           << "u2"
                           << "t1" << QStringList{"Бакалія", "кг", "ПДВ 20%"};
    // Ids the catalogue lacks get fallback texts. "Шт" with a capital is the fallback, not the
    // unit u1, whose name is "шт".
    QTest::newRow("unknown") << true << "c9"
                             << "u9"
                             << "t9" << QStringList{"Оберіть категорію", "Шт", "Ні"};
    // Here the empty tax group is an id the catalogue knows, so its name is shown and not the
    // fallback "Ні".
    QTest::newRow("known with an empty name") << true << "c1"
                                              << "u1"
                                              << "" << QStringList{"Напої", "шт", "Без групи"};
}

void ProductsStateTest::shownChoices() {
    QFETCH(bool, editing);
    QFETCH(QString, categoryId);
    QFETCH(QString, unitCode);
    QFETCH(QString, taxGroup);
    QFETCH(QStringList, shown);
    AppFixture app;
    fillCatalogue(app.config);
    ProductFormArgs args;
    if (editing) {
        Product edited = product("101", "Кава мелена", categoryId);
        edited.units_code = unitCode;
        edited.tax_group = taxGroup;
        args.product = edited;
    }
    ProductActivityState form(app.context, args);
    QCOMPARE((QStringList{form.categoryText(), form.unitText(), form.taxGroupText()}), shown);
    // An edit's pairs begin with code, name, price, category, which puts the category at index 3;
    // without the code it would be at 2.
    if (editing) // the ids stay as loaded, known or not
        QCOMPARE(form.saveQuery()[3].second, categoryId);
}

void ProductsStateTest::choiceDialogs() {
    AppFixture app;
    fillCatalogue(app.config);
    ProductActivityState form(app.context, {});
    QCOMPARE(form.chooserTitle(Chooser::Unit), QStringLiteral("Оберіть одиницю виміну"));
    QCOMPARE(texts(form.choiceList(Chooser::Category)), (QStringList{"Напої=c1", "Бакалія=c2"}));
    QCOMPARE(texts(form.choiceList(Chooser::Unit)), (QStringList{"шт=u1", "кг=u2"}));
    // The group with the empty id is left out, so positions here differ from those in the user's
    // own list.
    QCOMPARE(texts(form.choiceList(Chooser::TaxGroup)), (QStringList{"ПДВ 20%=t1", "Акциз=t2"}));
    // Positions count in the offered list: 1 is "Акциз" (t2) here, whereas in the user's full list
    // it would be t1.
    form.choose(Chooser::TaxGroup, 1);
    form.choose(Chooser::Unit, 1);
    form.choose(Chooser::Category, 7); // no such button: nothing changes
    QCOMPARE(form.taxGroupText(), QStringLiteral("Акциз"));
    QCOMPARE(form.taxGroup().id, QStringLiteral("t2"));
    QCOMPARE(form.unit().id, QStringLiteral("u2"));
    QVERIFY(!form.categoryChosen());
}

void ProductsStateTest::newProductQuery() {
    AppFixture app;
    fillCatalogue(app.config);
    ProductActivityState form(app.context, {});
    // The trailing blank is deliberate: the name is sent as typed, not trimmed.
    form.setName("Нова кава ");
    form.choose(Chooser::Category, 1);
    // Compared as a whole, so names, order and the empty pairs all count. An untouched price goes
    // out as "0", and there is no code pair.
    const Pairs expected{{"name", "Нова кава "}, {"priceRetailUAH", "0"}, {"categoryId", "c2"},
                         {"description", ""},    {"unitsCode", ""},       {"barcode", ""},
                         {"tax_group", ""},      {"code_uktzed", ""}};
    QCOMPARE(form.saveQuery(), expected);
}

void ProductsStateTest::editQueryKeepsTheCode() {
    AppFixture app;
    fillCatalogue(app.config);
    ProductActivityState form(app.context, {*app.config.catalogue.product("101")});
    form.setName("Кава зернова");
    form.setPrice("99.9");
    const Pairs query = form.saveQuery();
    QCOMPARE(query.first(), (std::pair<QString, QString>{"code", "101"}));
    // The eight pairs of a new product and the code in front of them, which shifts each of the
    // others by one.
    QCOMPARE(query.size(), 9);
    QCOMPARE(query[1].second, QStringLiteral("Кава зернова"));
    // Sent as typed; "99.9" is not padded to two decimals.
    QCOMPARE(query[2].second, QStringLiteral("99.9"));
    // The title keeps the name the product was loaded with while the name field already holds the
    // new one.
    QCOMPARE(form.title(), QStringLiteral("Кава мелена"));
    QCOMPARE(form.buttonText(), QStringLiteral("Зберегти"));
}

// The price typed key by key, as its field hands each edit to the form: the money filter every amount
// field has, the shop's decimal comma read as a point.
void ProductsStateTest::priceKeys_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // Key by key the price reads 1, 12, 12., 12.5, 12.50: the comma turns into a point as it is
    // typed, before the next digit arrives.
    QTest::newRow("decimal comma") << "12,50"
                                   << "12.50";
    QTest::newRow("point first") << "."
                                 << "0.";
    // The comma alone already becomes "0.", and the 5 is then added to that.
    QTest::newRow("comma first") << ",5"
                                 << "0.5";
    // The second point is dropped and typing goes on: 1.2 stays 1.2, then becomes 1.25.
    QTest::newRow("second point") << "1.2.5"
                                  << "1.25";
    // A third decimal is dropped, not rounded; rounding would give 10.00.
    QTest::newRow("third decimal") << "9.999"
                                   << "9.99";
    QTest::newRow("letters") << "5a"
                             << "5";
}

void ProductsStateTest::priceKeys() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    AppFixture app;
    fillCatalogue(app.config);
    ProductActivityState form(app.context, {});
    // Each key is added to what price() gives back, so the filter works on its own earlier output,
    // as it does behind the real field. Setting the whole text in one call would not test that.
    for (const QChar key : typed)
        form.setPrice(form.price() + key);
    QCOMPARE(form.price(), sent);
    QCOMPARE(form.saveQuery()[1], (std::pair<QString, QString>{"priceRetailUAH", sent}));
}

void ProductsStateTest::validationOrder_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("category");
    QTest::addColumn<QString>("title");
    // Name and category are missing as well, so the title tells which check comes first. The next
    // row does the same for name before category.
    QTest::newRow("offline first") << false << "" << false << "Помилка мережі";
    QTest::newRow("no name, no category") << true << "" << false << "Введіть назву товару";
    QTest::newRow("name, no category") << true << "Кава" << false << "Оберіть категорію товару";
    QTest::newRow("both: sent, refused at the closed port") << true << "Кава" << true << "Помилка.";
}

void ProductsStateTest::validationOrder() {
    QFETCH(bool, online);
    QFETCH(QString, name);
    QFETCH(bool, category);
    QFETCH(QString, title);
    AppFixture app;
    fillCatalogue(app.config);
    app.connectivity.type = online ? ConnectionType::Wifi : ConnectionType::None;
    ProductActivityState form(app.context, {});
    form.setName(name);
    if (category)
        form.choose(Chooser::Category, 0);
    form.save();
    QTRY_VERIFY_WITH_TIMEOUT(!app.dialogs.shown.isEmpty(), 20000);
    QCOMPARE(app.dialogs.shown.first().title, title);
    // The dialog can be recorded before the save has wound up, so the end of loading gets a wait
    // of its own.
    QTRY_VERIFY(!form.loading());
    QVERIFY(app.navigator.steps.isEmpty());
    // Still five: a product that was not accepted is not put into the cache.
    QCOMPARE(app.config.catalogue.products().size(), 5);
}

void ProductsStateTest::declinedDeleteSendsNothing() {
    AppFixture app;
    fillCatalogue(app.config);
    // Queued before remove() as the reply to its question; false stands for declining.
    app.dialogs.answers = {false};
    ProductActivityState form(app.context, {*app.config.catalogue.product("101")});
    form.remove();
    QTRY_COMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().title, QStringLiteral("Видалити"));
    QCOMPARE(app.dialogs.shown.first().message,
             QStringLiteral("Ви дійсно хочете видалити з каталогу Кава мелена?"));
    // Not even the connection has been asked about, so the question comes before any other step of
    // the delete.
    QCOMPARE(app.connectivity.asked, 0);
    QVERIFY(!form.loading());
    QVERIFY(app.config.catalogue.product("101"));
    QVERIFY(app.navigator.steps.isEmpty());
}

void ProductsStateTest::movementRows_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("saleLine");
    QTest::newRow("sale") << "2"
                          << "77"
                          << "2 x Sale " << true << "#77";
    QTest::newRow("added") << "1"
                           << ""
                           << "2 x Added " << false << "";
    QTest::newRow("removed") << "3"
                             << ""
                             << "2 x Removed" << true << "";
    // The text falls back to "Removed" but down stays false: the wording and the direction are
    // decided separately.
    QTest::newRow("no type") << ""
                             << ""
                             << "2 x Removed" << false << "";
}

void ProductsStateTest::movementRows() {
    QFETCH(QString, type);
    QFETCH(QString, sale);
    QFETCH(QString, text);
    QFETCH(bool, down);
    QFETCH(QString, saleLine);
    const auto row = ProductDetailsActivityState::movementRow(movement(type, "2026-12-15 14:05:00", sale));
    QCOMPARE(row.text, text);
    QCOMPARE(row.down, down);
    // Only the time of day is kept, on a twelve-hour clock: 14:05:00 becomes 2:05 PM, without date
    // or seconds.
    QCOMPARE(row.time, QStringLiteral("2:05 PM"));
    QCOMPARE(row.sale, saleLine);
}

// Two pages over three days: a heading before each day's run, none repeated where a page goes on
// with the day the last one ended on.
void ProductsStateTest::movementsByDay() {
    QList<ListItem> items;
    ProductDetailsActivityState::appendByDay(items, {movement("2", "2026-12-15 18:00:00"),
                                                     movement("1", "2026-12-15 09:00:00"),
                                                     movement("3", "2026-12-14 20:00:00")});
    // This page opens on 2026-12-14, the day the first page ended on, so its first movement joins
    // that run and only 2026-12-10 gets a new heading.
    ProductDetailsActivityState::appendByDay(
        items, {movement("2", "2026-12-14 08:00:00"), movement("2", "2026-12-10 08:00:00")});
    // Flattens the mixed list to headings and movement types, so that one comparison shows where
    // each heading stands.
    QStringList shape;
    for (const ListItem &item : items)
        shape.append(std::holds_alternative<HeadingItem>(item) ? std::get<HeadingItem>(item).heading
                                                               : std::get<ProductStock>(item).type);
    // Five movements and three headings. "3" and "2" stand side by side although they came from
    // different pages.
    QCOMPARE(shape, (QStringList{"2026-12-15", "2", "1", "2026-12-14", "3", "2", "2026-12-10", "2"}));
}

// Opened: page 1; the closed stock port fails, the overlay goes, "No  Sales" stays, and the end of an
// empty list asks nothing. Pull-down restarts at "0".
void ProductsStateTest::pagingAndPullDown() {
    AppFixture app;
    ProductDetailsActivityState details(app.context, {product("104", "Вода", "c1", "15", "1")});
    // The stock service is asked by the product's id, not by its code.
    QCOMPARE(details.query().value("product_u_id"), QStringLiteral("id-104"));
    QCOMPARE(details.query().value("limit"), QStringLiteral("1"));
    details.start();
    // True as soon as start() returns, which is what lets the next call find a request already
    // out.
    QVERIFY(details.fetching());
    details.reachedEnd(); // nothing loaded yet and a request out: no second one
    QTRY_VERIFY_WITH_TIMEOUT(!app.dialogs.shown.isEmpty(), 20000);
    // One dialog for one failed request; a second request would have failed at the same port and
    // added another.
    QCOMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().title, QStringLiteral("Помилка передачі данних ..."));
    // Still 1 after the failure, so the same page would be asked for next.
    QCOMPARE(details.query().value("offset"), QStringLiteral("1"));
    QVERIFY(!details.loading());
    QVERIFY(details.isEmpty());
    details.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(app.dialogs.shown.size(), 2, 20000);
    QCOMPARE(details.query().value("offset"), QStringLiteral("0"));
}

// The end of the list after a failed page asks for that page again: the page moves on only past a
// page that arrived, and an empty page ends the asking.
void ProductsStateTest::failedPageIsAskedAgain() {
    // Declared before the fixture that points at it, so it is destroyed after it. Answers are
    // handed out in the order queued, one per request.
    ScriptedHttpServer stock;
    AppFixture app(stockAt(stock));
    stock.enqueueJson(stockPage(2, "2026-12-15"));
    stock.enqueue(stockRefusal());
    stock.enqueueJson(stockPage(1, "2026-12-14"));
    stock.enqueueJson(stockPage(0, ""));
    ProductDetailsActivityState details(app.context, {product("104", "Вода", "c1", "15", "1")});
    details.start();
    QTRY_VERIFY_WITH_TIMEOUT(!details.isEmpty() && !details.fetching(), 20000);
    details.reachedEnd();
    QTRY_COMPARE_WITH_TIMEOUT(app.dialogs.shown.size(), 1, 20000);
    QTRY_VERIFY(!details.fetching());
    QCOMPARE(app.dialogs.shown.first().title, QStringLiteral("Помилка передачі данних ..."));
    // One heading and the two movements of the first page; the refused page added nothing.
    QCOMPARE(details.items().size(), 3);
    details.reachedEnd();
    // The repeated request brings one movement of another day, so a heading and a row are added: 3
    // + 2 = 5.
    QTRY_VERIFY_WITH_TIMEOUT(details.items().size() == 5 && !details.fetching(), 20000);
    details.reachedEnd();
    // An empty page changes no item, so the request count is the only sign that it was asked for.
    QTRY_VERIFY_WITH_TIMEOUT(stock.requests().size() == 4 && !details.fetching(), 20000);
    details.reachedEnd(); // nothing older: asks no more
    // Page 2 appears twice, refused and then answered. Page 3 came back empty, and the last
    // reachedEnd() adds no fifth entry.
    QCOMPARE(askedOffsets(stock), (QStringList{"1", "2", "2", "3"}));
    QCOMPARE(details.items().size(), 5);
    QCOMPARE(app.dialogs.shown.size(), 1);
}

// A pull-down that fails leaves the movements shown, and the end of the list goes on from them.
void ProductsStateTest::failedPullDownKeepsTheList() {
    ScriptedHttpServer stock;
    AppFixture app(stockAt(stock));
    stock.enqueueJson(stockPage(2, "2026-12-15"));
    stock.enqueueJson(stockPage(2, "2026-12-14"));
    stock.enqueue(stockRefusal());
    stock.enqueueJson(stockPage(1, "2026-12-13"));
    ProductDetailsActivityState details(app.context, {product("104", "Вода", "c1", "15", "1")});
    details.start();
    QTRY_VERIFY_WITH_TIMEOUT(!details.isEmpty() && !details.fetching(), 20000);
    details.reachedEnd();
    QTRY_VERIFY_WITH_TIMEOUT(details.items().size() == 6 && !details.fetching(), 20000);
    // A copy taken before the refresh, to compare the rows themselves at the end and not just
    // their number.
    const QList<ListItem> shown = details.items();
    details.refresh();
    QCOMPARE(details.items().size(), 6); // kept while the first page is asked for again
    QTRY_COMPARE_WITH_TIMEOUT(app.dialogs.shown.size(), 1, 20000);
    QTRY_VERIFY(!details.fetching() && !details.refreshing());
    QCOMPARE(details.items().size(), 6);
    QVERIFY(!details.isEmpty());
    details.reachedEnd();
    QTRY_VERIFY_WITH_TIMEOUT(stock.requests().size() == 4 && !details.fetching(), 20000);
    // The refused pull-down asked for "0" but did not move the position: two pages had arrived, so
    // the end of the list goes on with 3.
    QCOMPARE(askedOffsets(stock), (QStringList{"1", "2", "0", "3"}));
    // Six items kept, and a heading and one movement from the page of 2026-12-13.
    QCOMPARE(details.items().size(), 8);
    QVERIFY(details.items().mid(0, 6) == shown);
}

// Starts the tests without a GUI application, which is enough because no view is loaded here.
TOVIRA_TEST_GUILESS_MAIN(ProductsStateTest)
#include "tst_productsState.moc"
