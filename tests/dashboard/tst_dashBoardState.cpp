// The dashboard's loads, pages and searches through its state class, against the local back office
// with its demo shop.
#include "catalogue/productRowsModel.h"
#include "fixtures/products.h"
#include "fixtures/tillFixture.h"
#include "support/scriptedHttpServer.h"
#include "support/testMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovira;
using backoffice::Failure;

namespace {

// The same names serve twice: the till's network records each request under them, and failNext()
// on the demo server picks the request to spoil by them. A changed name therefore has to change
// here once for both the expectations and the injected failures.
const QString userOperation = QStringLiteral("users/get_user_by_token");
const QString productsOperation = QStringLiteral("catalog/catalog");
const QString categoriesOperation = QStringLiteral("catalog/categories");
const QString customersOperation = QStringLiteral("clients/clients");
// Dialog titles are compared whole, so these have to match the application's texts letter for
// letter, down to the space before the dots.
const QString networkError = QStringLiteral("Помилка мережі");
const QString transferError = QStringLiteral("Помилка передачі данних ...");

Product productOf(const QString &code, const QString &name) {
    return fixtures::goods(code, name);
}

// Fields other than the id and the name keep their defaults; the tests tell customers apart by
// these two alone.
Customer customerOf(const QString &id, const QString &name) {
    Customer customer;
    customer.id = id;
    customer.name = name;
    return customer;
}

// What a till held before this load: one product, one category page, one customer.
void fillEarlierCaches(Config &config) {
    // The ids "old", "c0" and "k0" do not occur in the demo shop, so later checks can tell what a
    // load replaced from what it added. One category here makes categories() two long, because the
    // page "Всі" is counted in front of it.
    config.catalogue.putProduct(productOf(QStringLiteral("old"), QStringLiteral("Старий товар")));
    config.catalogue.replaceCategories({Category{QStringLiteral("c0"), QStringLiteral("Стара")}});
    config.catalogue.putCustomers({customerOf(QStringLiteral("k0"), QStringLiteral("Старий клієнт"))});
}

// A dialog with a message is listed as "title|message" and one without as its bare title.
// Comparing the result with bare titles therefore also proves that no message text was shown.
QStringList titlesOf(const RecordingDialogs &dialogs) {
    QStringList titles;
    for (const RecordingDialogs::Shown &shown : dialogs.shown) {
        titles.append(shown.title);
        if (!shown.message.isEmpty())
            titles.last() += u'|' + shown.message;
    }
    return titles;
}

// The names of the goods shown; a row whose product is not in the cache shows as "?".
QStringList namesOf(const ProductRowsModel &goods) {
    QStringList names;
    for (int row = 0; row < goods.count(); ++row) {
        const Product *product = goods.productAt(row);
        names.append(product ? product->name : QStringLiteral("?"));
    }
    return names;
}

} // namespace

// Every test starts from a fresh DashboardFixture, already signed in, and makes its state objects
// from the fixture's till. dashboard(true) gives a state that loads on start(): the user on its
// own, and beside it a chain of products, categories and customers in which each step needs the
// one before. dashboard(false) gives one that only shows the shared caches. The tests then read
// the recorded operations, the recorded dialogs and the Config, which outlives the single screens.
class TestDashBoardState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadFillsSessionAndCachesInChainOrder();
    void shorterUserLoadKeepsHigherPaymentTypes();
    void chainStopsWhereTheNetworkGoes_data();
    void chainStopsWhereTheNetworkGoes();
    void missingAnswersStopTheChain_data();
    void missingAnswersStopTheChain();
    void missingUserKeepsSessionInformation();
    void emptyProductAnswerKeepsTheCache();
    void withoutReloadShowsTheCachesAsTheyAre();
    void closedWhileTheGoodsAreOnTheirWay();

    void pagesShowTheirCategory();
    void searchRules_data();
    void searchRules();
    void rowTexts();
    void gridPreference();
    void gridColumns();

private:
    // The states made from the till are locals of the test functions, so they are gone before
    // cleanup() drops the fixture they refer to.
    std::unique_ptr<DashboardFixture> m_fixture;
};

void TestDashBoardState::init() {
    m_fixture = std::make_unique<DashboardFixture>();
    // Qt Test skips the test function when a check in init() fails, so the tests can take the
    // sign-in for granted.
    QVERIFY(m_fixture->signIn());
}

void TestDashBoardState::cleanup() {
    m_fixture.reset();
}

void TestDashBoardState::loadFillsSessionAndCachesInChainOrder() {
    TillFixture &till = m_fixture->till;
    // A state made for loading reports loading() before start() has run, so a view built on it
    // begins with its progress display.
    auto state = till.dashboard(true);
    QVERIFY(state->loading());
    // The spy has to exist before start(), or redraws signalled during the first steps would be
    // missed.
    QSignalSpy redraws(state.get(), &DashBoardActivityState::categoriesChanged);
    state->start();
    QTRY_VERIFY(!state->loading());
    // The end of loading() only tells that the chain is through. The user's answer arrives
    // independently, and the cashier's name is the sign that it was applied.
    QTRY_VERIFY(!till.config.session.cashierName().isEmpty());

    // The user load goes out first, beside the chain; each step of the chain waits for the one before.
    QCOMPARE(till.network.operations,
             (QStringList{userOperation, productsOperation, categoriesOperation, customersOperation}));
    QVERIFY(till.dialogs.shown.isEmpty());
    QVERIFY(redraws.size() > 0);

    const Config &config = till.config;
    QCOMPARE(config.session.cashierName(), QStringLiteral("Олена Коваль"));
    QVERIFY(!config.session.userId().isEmpty());
    QVERIFY(!config.session.orgId().isEmpty());
    QCOMPARE(config.session.terminalNo(), QStringLiteral("1001"));
    QCOMPARE(config.session.terminalLabel(), QStringLiteral("Каса 1"));
    QCOMPARE(config.session.fiscalMode(), QStringLiteral("1"));
    QCOMPARE(config.catalogue.paymentTypes().value(QStringLiteral("1")).first(), QStringLiteral("Готівка"));
    QCOMPARE(config.catalogue.paymentTypes().size(), 5);
    QCOMPARE(config.catalogue.unitsMap().size(), 2);
    QCOMPARE(config.catalogue.taxGroupsMap().size(), 2);

    QVERIFY(m_fixture->product(QStringLiteral("Яблука Гала")));
    // Seven pages are the six categories of the back office plus "Всі", which stands first and has
    // an empty id. The map for looking up a category by id holds only the six real ones.
    QCOMPARE(config.catalogue.categories().size(), 7);
    QCOMPARE(config.catalogue.categories().first().id, QString());
    QCOMPARE(config.catalogue.categories().first().name, QStringLiteral("Всі"));
    QCOMPARE(config.catalogue.categories().at(1).name, QStringLiteral("Овочі та фрукти"));
    QCOMPARE(config.catalogue.categoriesMap().size(), 6);
    QVERIFY(!config.catalogue.categoriesMap().contains(QString()));
    QCOMPARE(config.catalogue.customers().size(), 5);

    QCOMPARE(state->categoryNames().first(), QStringLiteral("Всі"));
    QCOMPARE(state->currentCategory(), 0);
    // Page 0 is "Всі", so the model has to hold as many rows as the cache has products.
    QCOMPARE(state->goodsModel().count(), int(config.catalogue.products().size()));
}

// Payment types are merged by key: a loaded user overwrites the keys it brings and leaves higher
// ones in place. With seven earlier types and five loaded ones, keys 1 to 5 change, 6 and 7 stay,
// and the size remains 7.
void TestDashBoardState::shorterUserLoadKeepsHigherPaymentTypes() {
    Config &config = m_fixture->till.config;
    User earlier;
    // The demo cashier has five payment types; an earlier user had seven.
    for (int key = 1; key <= 7; ++key)
        earlier.paytypes.append(
            {QStringLiteral("e%1").arg(key), QStringLiteral("Earlier %1").arg(key), {}, {}, {}});
    // Applied before the dashboard opens, so that the load meets a map that is already filled.
    config.applyUser(earlier);

    auto state = m_fixture->openLoaded();
    QVERIFY(state);

    QCOMPARE(config.catalogue.paymentTypes().size(), 7);
    // The size alone would not show that key 5 was overwritten, since the earlier entry also has
    // five fields; the name checked next does.
    QCOMPARE(config.catalogue.paymentTypes().value(QStringLiteral("5")).size(), 5);
    QVERIFY(!config.catalogue.paymentTypes().value(QStringLiteral("5")).first().startsWith(u"Earlier"));
    // Each entry is a list that begins with the name and then the id, the reverse of the order in
    // which the loop above fills them in, followed by the three fields left empty there.
    QCOMPARE(config.catalogue.paymentTypes().value(QStringLiteral("6")),
             (QStringList{QStringLiteral("Earlier 6"), QStringLiteral("e6"), "", "", ""}));
    QCOMPARE(config.catalogue.paymentTypes().value(QStringLiteral("7")),
             (QStringList{QStringLiteral("Earlier 7"), QStringLiteral("e7"), "", "", ""}));
}

// The link goes down once the given operation has been sent ("" for a link down from the start;
// "first check" for a link down only while the user load checks it).
void TestDashBoardState::chainStopsWhereTheNetworkGoes_data() {
    QTest::addColumn<QString>("downAfter");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("networkDialogs");
    QTest::addColumn<bool>("productsLoaded");
    QTest::addColumn<bool>("categoriesLoaded");
    QTest::addColumn<bool>("customersLoaded");

    // Only the first connectivity check fails, and it belongs to the user load. That load shows
    // its dialog and sends nothing, while the chain beside it runs to its end.
    QTest::newRow("user load") << QStringLiteral("first check")
                               << QStringList{productsOperation, categoriesOperation, customersOperation} << 1
                               << true << true << true;
    // With the link down from the start, the user load and the first step of the chain each find
    // it down. That makes two dialogs and no request at all.
    QTest::newRow("products") << QString() << QStringList{} << 2 << false << false << false;
    // The link drops once the products request is recorded. Its answer still arrives and is
    // stored; the check before the categories then fails, which gives one dialog and leaves the
    // two later caches alone.
    QTest::newRow("categories") << productsOperation << QStringList{userOperation, productsOperation} << 1
                                << true << false << false;
    QTest::newRow("customers") << categoriesOperation
                               << QStringList{userOperation, productsOperation, categoriesOperation} << 1
                               << true << true << false;
}

// Runs one load with a link that fails at a chosen moment, then checks three things together:
// which requests went out, how many dialogs came up, and which caches still hold their earlier
// content.
void TestDashBoardState::chainStopsWhereTheNetworkGoes() {
    QFETCH(QString, downAfter);
    QFETCH(QStringList, sent);
    QFETCH(int, networkDialogs);
    QFETCH(bool, productsLoaded);
    QFETCH(bool, categoriesLoaded);
    QFETCH(bool, customersLoaded);
    TillFixture &till = m_fixture->till;
    fillEarlierCaches(till.config);
    // The function is asked anew at each check, so the link can change in the middle of a load.
    // The counter asked already includes the running check: it is 1 during the first, which "first
    // check" answers with false, and 2 or more afterwards, which it answers with true.
    till.connectivity.up = [&till, downAfter] {
        if (downAfter == u"first check")
            return till.connectivity.asked > 1;
        // In the row "categories", downAfter is the products operation: the link is up as long as
        // that name is not among the recorded requests, and down from then on. An empty downAfter
        // is never up.
        return !downAfter.isEmpty() && !till.network.operations.contains(downAfter);
    };

    auto state = till.dashboard(true);
    state->start();
    QTRY_VERIFY(!state->loading());
    QTest::qWait(50); // a user load still out would land now

    QCOMPARE(till.network.operations, sent);
    // The parentheses matter: this constructor makes networkDialogs copies of the title, so 2
    // stands for two equal dialogs.
    QCOMPARE(titlesOf(till.dialogs), QStringList(networkDialogs, networkError));
    const Config &config = till.config;
    // A products load replaces the cache as a whole, so "old" is present exactly when the load did
    // not happen. The next check makes sure that the demo goods came in its place.
    QCOMPARE(config.catalogue.products().contains(QStringLiteral("old")), !productsLoaded);
    QCOMPARE(config.catalogue.products().size() > 1, productsLoaded);
    // Whatever was loaded before a failed step stays.
    QCOMPARE(config.catalogue.categories().size(), categoriesLoaded ? 7 : 2);
    // Customers are added to the cache instead of replacing it: the five of the demo shop and the
    // earlier "k0" make six.
    QCOMPARE(config.catalogue.customers().size(), customersLoaded ? 6 : 1);
}

void TestDashBoardState::missingAnswersStopTheChain_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("productsLoaded");
    QTest::addColumn<bool>("categoriesLoaded");

    // The user's request is listed although the first step of the chain fails, because it goes out
    // before the chain and does not depend on it.
    QTest::newRow("products") << productsOperation << QStringList{userOperation, productsOperation} << false
                              << false;
    // A failure in the last step leaves the results of the two steps before it in the caches; only
    // the customers stay as they were.
    QTest::newRow("customers") << customersOperation
                               << QStringList{userOperation, productsOperation, categoriesOperation,
                                              customersOperation}
                               << true << true;
}

// Here the link is up and the back office itself answers with an error. The chain ends at that
// step with the transfer dialog, not the network one, and the failed step leaves its cache
// untouched.
void TestDashBoardState::missingAnswersStopTheChain() {
    QFETCH(QString, failing);
    QFETCH(QStringList, sent);
    QFETCH(bool, productsLoaded);
    QFETCH(bool, categoriesLoaded);
    TillFixture &till = m_fixture->till;
    fillEarlierCaches(till.config);
    // Set before start(), so the failure is waiting when the chain reaches this operation; the
    // other requests are answered normally.
    m_fixture->server.failNext(failing, Failure{Failure::Kind::ErrorWithMessage});

    auto state = till.dashboard(true);
    state->start();
    QTRY_VERIFY(!state->loading());
    QTRY_VERIFY(!till.config.session.cashierName().isEmpty());

    QCOMPARE(till.network.operations, sent);
    // The failure carries a message from the server, yet the expected entry is the bare title: the
    // dialog shows no text of the back office.
    QCOMPARE(titlesOf(till.dialogs), QStringList{transferError});
    const Config &config = till.config;
    QCOMPARE(config.catalogue.products().contains(QStringLiteral("old")), !productsLoaded);
    QCOMPARE(config.catalogue.categories().size(), categoriesLoaded ? 7 : 2);
    QCOMPARE(config.catalogue.customers().size(), 1);
    QCOMPARE(config.catalogue.customers().begin()->second.name, QStringLiteral("Старий клієнт"));
}

// A user answer that cannot be read shows its own dialog, changes nothing in the session and does
// not hold up the catalogue.
void TestDashBoardState::missingUserKeepsSessionInformation() {
    TillFixture &till = m_fixture->till;
    User earlier;
    earlier.cashiername = QStringLiteral("Попередній касир");
    earlier.currentTerminal.terminalNo = QStringLiteral("7");
    // Fills only the session, so that the terminal and the cashier checked below can come from
    // nowhere but here.
    till.config.session.apply(earlier);
    m_fixture->server.failNext(userOperation, Failure{Failure::Kind::NotJson});

    auto state = till.dashboard(true);
    state->start();
    QTRY_VERIFY(!state->loading());
    // The user load is not part of loading(), so its dialog may come up after the chain has ended
    // and has to be waited for.
    QTRY_COMPARE(till.dialogs.shown.size(), 1);

    QCOMPARE(titlesOf(till.dialogs), QStringList{QStringLiteral("Помилка отримання даних користувача")});
    QCOMPARE(till.config.session.cashierName(), QStringLiteral("Попередній касир"));
    QCOMPARE(till.config.session.terminalNo(), QStringLiteral("7"));
    // The demo user would have brought five payment types; this is the count without its answer.
    QCOMPARE(till.config.catalogue.paymentTypes().size(), 1);
    // The catalogue does not depend on the user.
    QCOMPARE(till.config.catalogue.customers().size(), 5);
}

// A back office that answers the catalogue without any goods: the goods on the till stay; an
// answer without categories leaves only "Всі".
void TestDashBoardState::emptyProductAnswerKeepsTheCache() {
    test::ScriptedHttpServer scripted;
    QVERIFY(scripted.isListening());
    // The answers are laid up in the order in which the chain asks: products without a data field,
    // categories with null, then one customer. No user answer is needed, because the chain is
    // started directly below.
    scripted.enqueueJson(R"({"status":"ok"})");
    scripted.enqueueJson(R"({"status":"ok","data":null})");
    scripted.enqueueJson(R"({"status":"ok","data":[{"id":"k1","name":"Новий клієнт"}]})");
    // This till talks to the scripted server and has a Config of its own; the one in m_fixture
    // plays no part in this test.
    TillFixture till(scripted.baseUrl());
    fillEarlierCaches(till.config);

    auto state = till.dashboard(false);
    state->start();
    QCOMPARE(state->goodsModel().count(), 1);
    // The state was made without a reload, so start() sent nothing. Calling the first step runs
    // the whole chain, and waitFor() returns only when its last step is done, so the checks below
    // need no further waiting.
    QCoro::waitFor(state->getproductsapi());

    QCOMPARE(till.network.operations,
             (QStringList{productsOperation, categoriesOperation, customersOperation}));
    QVERIFY(till.dialogs.shown.isEmpty());
    QVERIFY(!state->loading());
    QCOMPARE(till.config.catalogue.products().keys(), QStringList{QStringLiteral("old")});
    QCOMPARE(namesOf(state->goodsModel()), QStringList{QStringLiteral("Старий товар")});
    // Unlike the goods, the categories are replaced even by an empty answer: the earlier "Стара"
    // is gone.
    QCOMPARE(state->categoryNames(), QStringList{QStringLiteral("Всі")});
    QCOMPARE(till.config.catalogue.customers().keys(),
             (QStringList{QStringLiteral("k0"), QStringLiteral("k1")}));
}

void TestDashBoardState::withoutReloadShowsTheCachesAsTheyAre() {
    auto loaded = m_fixture->openLoaded();
    QVERIFY(loaded);
    // The first dashboard is closed before the second is made, so whatever the second shows can
    // only come from the caches.
    loaded.reset();
    TillFixture &till = m_fixture->till;
    // openLoaded() has already recorded its own requests and checks. The list is emptied and the
    // counter remembered, so that only what the second dashboard does is measured.
    till.network.operations.clear();
    const int checks = till.connectivity.asked;

    auto state = till.dashboard(false);
    // Its view reads the progress state when it is made: it must not start as loading.
    QVERIFY(!state->loading());
    QSignalSpy redraws(state.get(), &DashBoardActivityState::cartChanged);
    state->start();

    QVERIFY(!state->loading());
    QVERIFY(redraws.size() > 0);
    // Gives a request sent by mistake time to be recorded before its absence is checked.
    QTest::qWait(50);
    QVERIFY(till.network.operations.isEmpty());
    QCOMPARE(till.connectivity.asked, checks);
    QCOMPARE(state->categoryNames().size(), 7);
    QCOMPARE(state->goodsModel().count(), int(till.config.catalogue.products().size()));
}

// The dashboard is closed and the next one opened (a new check after a sale) while the goods are on their
// way. Their late answer goes only into the shared cache: the closed screen's chain goes no further, no
// dialog comes up, and the screen now shown keeps its own goods, pages and progress state.
void TestDashBoardState::closedWhileTheGoodsAreOnTheirWay() {
    TillFixture &till = m_fixture->till;
    fillEarlierCaches(till.config);
    // The delay keeps the products answer back long enough for the first screen to close and the
    // second to open.
    m_fixture->server.failNext(productsOperation, Failure::delay(1500));
    auto closed = till.dashboard(true);
    closed->start();
    // Both conditions have to hold before the close: the products request is out, and the user's
    // answer has landed. After that, the products answer is the only thing still to come.
    QTRY_VERIFY(till.network.operations.contains(productsOperation));
    QTRY_VERIFY(!till.config.session.cashierName().isEmpty());
    closed.reset();

    auto next = till.dashboard(false);
    next->start();
    // The spies are made after start(), so the screen's own first redraw is not counted and any
    // later signal would have to come from the closed screen's load.
    QSignalSpy nextRedraws(next.get(), &DashBoardActivityState::categoriesChanged);
    QSignalSpy nextLoading(next.get(), &DashBoardActivityState::loadingChanged);
    const QStringList pages = next->categoryNames();
    QCOMPARE(namesOf(next->goodsModel()), QStringList{QStringLiteral("Старий товар")});

    // The default wait of Qt Test is five seconds; the longer limit leaves room for the delayed
    // answer on a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(m_fixture->product(QStringLiteral("Яблука Гала")), 10000);
    // A chain that went on after its screen had closed would send the categories request within
    // this time.
    QTest::qWait(200);
    QCOMPARE(till.network.operations, (QStringList{userOperation, productsOperation}));
    QVERIFY(till.dialogs.shown.isEmpty());
    QVERIFY(!next->loading());
    QCOMPARE(nextLoading.size(), 0);
    QCOMPARE(nextRedraws.size(), 0);
    QCOMPARE(next->categoryNames(), pages);
    // The screen shown follows the shared cache it reads: every row is one of the goods now there.
    const QStringList shown = namesOf(next->goodsModel());
    QCOMPARE(shown.size(), int(till.config.catalogue.products().size()));
    QVERIFY(!shown.contains(QStringLiteral("?")));
    QVERIFY(shown.contains(QStringLiteral("Яблука Гала")));
    // Two pages and one customer are the counts from fillEarlierCaches(): the later steps never
    // ran.
    QCOMPARE(till.config.catalogue.categories().size(), 2);
    QCOMPARE(till.config.catalogue.customers().size(), 1);
}

void TestDashBoardState::pagesShowTheirCategory() {
    auto state = m_fixture->openLoaded();
    QVERIFY(state);
    const Config &config = m_fixture->till.config;
    // Index 0 is "Всі", so index 3 is the third real category. Its id is what the rows of the page
    // are compared with.
    const Category bakery = config.catalogue.categories().at(3);
    QCOMPARE(bakery.name, QStringLiteral("Хліб і випічка"));

    state->selectCategory(3);

    QCOMPARE(state->currentCategory(), 3);
    // The reference is taken once and read after each change of page, since the state refills the
    // same model instead of handing out a new one.
    const ProductRowsModel &goods = state->goodsModel();
    QCOMPARE(goods.count(), 10);
    for (int row = 0; row < goods.count(); ++row)
        QCOMPARE(goods.productAt(row)->categoryId, bakery.id);
    QCOMPARE(goods.productAt(0)->name, QStringLiteral("Хліб «Український» 750 г"));

    // Back on "Всі": every product, in the cache's order.
    state->selectCategory(0);
    QCOMPARE(goods.count(), int(config.catalogue.products().size()));
    QCOMPARE(goods.productAt(0)->code, config.catalogue.products().begin()->first);
    // A page that is not there changes nothing.
    state->selectCategory(99);
    QCOMPARE(state->currentCategory(), 0);
}

// A search looks through every page: part of a name in any letter case, or a whole code or barcode.
void TestDashBoardState::searchRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("part of a name, any case")
        << QStringLiteral("гАЛа") << QStringList{QStringLiteral("Яблука Гала")};
    QTest::newRow("word in several names")
        << QStringLiteral("ШАБО")
        << QStringList{QStringLiteral("Вино «Шабо» Класика біле сухе 0,75 л"),
                       QStringLiteral("Коньяк «Шабо» VSOP 0,5 л")};
    QTest::newRow("whole barcode") << QStringLiteral("barcode:Кока-Кола 1 л")
                                   << QStringList{QStringLiteral("Кока-Кола 1 л")};
    // Names match by any part, barcodes only as a whole: the first nine of the thirteen digits
    // find nothing.
    QTest::newRow("part of a barcode") << QStringLiteral("barcode-part:Кока-Кола 1 л") << QStringList{};
    QTest::newRow("nothing") << QStringLiteral("ананас") << QStringList{};
}

void TestDashBoardState::searchRules() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    auto state = m_fixture->openLoaded();
    QVERIFY(state);
    state->selectCategory(2); // the search ignores the page
    // Remembered to show that clearing the search brings back the chosen page, not the full list.
    const int pageGoods = state->goodsModel().count();
    // The barcodes come from the back office: "barcode:NAME" stands for that product's barcode.
    if (text.startsWith(u"barcode")) {
        // section() with 1 returns everything after the first colon, so "barcode:Кока-Кола 1 л"
        // gives the product name "Кока-Кола 1 л".
        const Product *product = m_fixture->product(text.section(u':', 1));
        QVERIFY(product && product->barcode.size() == 13);
        // The longer prefix has to be tested here, because "barcode-part" also begins with
        // "barcode".
        text = text.startsWith(u"barcode-part") ? product->barcode.left(9) : product->barcode;
    }

    state->setSearchText(text);

    QCOMPARE(namesOf(state->goodsModel()), found);
    QVERIFY(!state->showsTabs());
    state->clearSearch();
    QVERIFY(state->showsTabs());
    QCOMPARE(state->goodsModel().count(), pageGoods); // the page chosen before
}

void TestDashBoardState::rowTexts() {
    auto state = m_fixture->openLoaded();
    QVERIFY(state);
    Config &config = m_fixture->till.config;
    const ProductRowsModel &goods = state->goodsModel();
    // Finds a row by product name among the rows shown, which on the first page are all goods. An
    // unknown name gives an invalid index, so callers check it before reading roles.
    auto rowOf = [&](const QString &name) {
        for (int row = 0; row < goods.count(); ++row)
            if (goods.productAt(row)->name == name)
                return goods.index(row);
        return QModelIndex();
    };
    struct Expected {
        const char *name;
        const char *price;
        const char *stock;
        bool low;
    };
    // Four kefirs count as low while three cakes do not, so the mark cannot come from one limit
    // shared by all goods. Goods without a price or a stock figure show an empty text, not a zero.
    const Expected expected[] = {
        {"Молоко «Галичина» 2,5% 900 мл", "39.90 грн", "24 In Stock", false},
        {"Кефір «Яготинський» 1% 900 г", "42.50 грн", "4 In Stock", true},
        {"Олія соняшникова «Олейна» 850 мл", "71.90 грн", "2 In Stock", true},
        {"Торт «Київський» 450 г", "289.00 грн", "3 In Stock", false},
        {"Торт на замовлення", "", "", false},
        {"Хліб «Український» 750 г", "32.00 грн", "", false},
    };
    for (const Expected &row : expected) {
        const QModelIndex index = rowOf(QString::fromUtf8(row.name));
        QVERIFY2(index.isValid(), row.name);
        QCOMPARE(index.data(ProductRowsModel::PriceTextRole).toString(), QString::fromUtf8(row.price));
        QCOMPARE(index.data(ProductRowsModel::StockTextRole).toString(), QString::fromUtf8(row.stock));
        QCOMPARE(index.data(ProductRowsModel::StockLowRole).toBool(), row.low);
        QCOMPARE(index.data(ProductRowsModel::CartTextRole).toString(), QString());
    }

    // The quantity in the cart shows as stored; the row redraws when the cart changes.
    const QModelIndex milk = rowOf(QStringLiteral("Молоко «Галичина» 2,5% 900 мл"));
    QSignalSpy rowChanges(&state->goodsModel(), &QAbstractItemModel::dataChanged);
    // Changes the cart behind the state's back: the row has to follow the shared sale data without
    // any call to the state.
    config.sale.putLine(milk.data(ProductRowsModel::CodeRole).toString(), QStringLiteral("12"));
    QVERIFY(rowChanges.size() > 0);
    QCOMPARE(milk.data(ProductRowsModel::CartTextRole).toString(), QStringLiteral("12 X "));
}

// The view mode lives in the preferences, so each new state picks up what the one before has
// chosen. Without a stored value it is the grid, "1"; toggling writes the new value at once.
void TestDashBoardState::gridPreference() {
    TillFixture &till = m_fixture->till;
    auto first = till.dashboard(false);
    first->start();
    QVERIFY(first->isGrid());
    QCOMPARE(first->gridMode(), QStringLiteral("1"));

    first->toggleGridMode();
    QCOMPARE(first->gridMode(), QStringLiteral("0"));
    QCOMPARE(till.preferences.values.value(QStringLiteral("grid")), QStringLiteral("0"));

    auto second = till.dashboard(false);
    second->start();
    QCOMPARE(second->gridMode(), QStringLiteral("0"));
    second->toggleGridMode();
    QCOMPARE(till.preferences.values.value(QStringLiteral("grid")), QStringLiteral("1"));

    // Anything but "0" is the grid.
    till.preferences.values.insert(QStringLiteral("grid"), QStringLiteral("list"));
    auto third = till.dashboard(false);
    third->start();
    QVERIFY(third->isGrid());
}

void TestDashBoardState::gridColumns() {
    QCOMPARE(DashBoardActivityState::gridColumns(600), 3);
    QCOMPARE(DashBoardActivityState::gridColumns(600.5), 4);
    QCOMPARE(DashBoardActivityState::gridColumns(601), 4);
    QCOMPARE(DashBoardActivityState::gridColumns(320), 3);
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output included below belongs to
// the test; without it the program would not link.
TOVIRA_TEST_GUILESS_MAIN(TestDashBoardState)
#include "tst_dashBoardState.moc"
