#include "api/toviraApi.h"
#include "catalogue/catalogueOperations.h"
#include "catalogue/productsSample.h"
#include "catalogue/stockService.h"
#include "config/config.h"
#include "fixtures/products.h"
#include "support/consoleCapture.h"
#include "support/scriptedHttpServer.h"
#include "support/testMain.h"
#include "text/jsonText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QStringEncoder>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>
#include <atomic>
#include <functional>
#include <utility>
#include <zlib.h>

using namespace tovira;
using namespace tovira::test;

namespace {

// A client and a stock service pointed at one scripted server on a loopback port.
struct Office {
    ScriptedHttpServer server;
    Settings settings = settingsFor(server);
    ToviraAPI api{settings};
    QNetworkAccessManager network;

    static Settings settingsFor(const ScriptedHttpServer &server) {
        Settings s = Settings::compiledDefaults();
        s.apiBase = server.baseUrl();
        s.stockBase = server.baseUrl();
        s.imageHost = QUrl("https://img.shop.example");
        s.secret = "t3stsecret0for0the0catalogue042";
        s.stockTimeoutMs = 300;
        return s;
    }

    // "q" of the n-th request, read from its token (the signature is the client's concern).
    boost::json::value sentParams(qsizetype n) const {
        const QByteArray token = server.requests().at(n).queryValue("j").toLatin1();
        const QByteArray claims = QByteArray::fromBase64(
            token.split('.').value(1), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return json::parse(claims.toStdString())->as_object().at("q");
    }

    QStringList queryKeys(qsizetype n) const {
        QStringList keys;
        for (const auto &[key, value] : server.requests().at(n).query)
            keys.append(key);
        return keys;
    }
};

QByteArray gzip(const QByteArray &data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

ScriptedResponse gzipped(const QByteArray &body, int status = 200) {
    ScriptedResponse response = ScriptedResponse::json(gzip(body), status);
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    return response;
}

// Runs the named read and tells whether it gave something, and the reason it gave.
std::pair<bool, QString> read(Office &office, const QString &operation) {
    const auto ended = [](const auto &outcome) { return std::pair(outcome.has_value(), outcome.reason); };
    if (operation == "getProducts")
        return ended(QCoro::waitFor(getProducts(office.api, office.settings)));
    if (operation == "getProductCatalogue")
        return ended(QCoro::waitFor(getProductCatalogue(office.api, office.settings)));
    if (operation == "getcategories")
        return ended(QCoro::waitFor(getcategories(office.api)));
    return ended(QCoro::waitFor(getCustomers(office.api)));
}

// Qt's pool narrowed to one worker that is held until let go, so the work queued behind it runs in
// the order queued, on that worker.
class HeldPool {
public:
    HeldPool()
        : m_threads(m_pool.maxThreadCount()) {
        m_pool.setMaxThreadCount(1);
        m_pool.start([this] { m_held.acquire(); });
    }
    ~HeldPool() {
        letGo();
        m_pool.waitForDone();
        m_pool.setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    void queue(std::function<void()> work) { m_pool.start(std::move(work)); }
    void letGo() {
        if (!std::exchange(m_letGo, true))
            m_held.release();
    }

private:
    QThreadPool &m_pool = *QThreadPool::globalInstance();
    const int m_threads;
    QSemaphore m_held;
    bool m_letGo = false;
};

constexpr int largeCatalogue = 20000;

// Loads the answer queued on `office` while a zero-interval timer counts the turns of the UI thread's
// event loop, and gives the turns counted between the worker starting and ending the read. Marks queued
// on the held worker before and after the read take the count there. A read on the UI thread, even
// after a hop to a worker and back, leaves the loop still for the whole read: hardly any turns.
int uiTurnsWhileRead(Office &office, ToviraAPI &api, const bool &answered) {
    std::atomic<int> beats = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&beats] { ++beats; });
    heartbeat.start();
    std::atomic<int> atStart = 0;
    std::atomic<int> atEnd = 0;
    HeldPool pool;
    pool.queue([&] { atStart = beats.load(); });
    QCoro::Task<Outcome<Products>> load = getProducts(api, office.settings);
    if (!QTest::qWaitFor([&answered] { return answered; }))
        return -1;
    QCoreApplication::processEvents();
    pool.queue([&] { atEnd = beats.load(); });
    pool.letGo();
    const auto products = QCoro::waitFor(std::move(load));
    return products && products->data.size() == largeCatalogue ? atEnd - atStart : -2;
}

const QByteArray twoGoods = R"({"status":"ok","data":[
    {"code":"17","name":"Хліб","barcode":"4820000000017","priceRetailUAH":"25.00","image":"p/17.jpg"},
    {"code":"18","name":"Батон","categoryId":"2"}]})";

const QByteArray stockMoves =
    R"({"data":[{"quantity":"5","type":"1","sale_u_id":"","created_date_time":"2024-05-01 10:00"},
    {"quantity":"1","type":"2","sale_u_id":"s-9","created_date_time":"2024-05-02 11:00"}]})";

} // namespace

class TestCatalogueOperations : public QObject {
    Q_OBJECT
private slots:
    // With every worker of the pool held, the answer arrives but the goods do not: they are decoded
    // on a worker, never on the UI thread. Once a worker is free, they come. And while a large
    // catalogue is read on the worker, the UI thread's event loop keeps turning.
    void productsAreReadOffTheUiThread() {
        Office office;
        office.server.enqueueJson(twoGoods);
        ToviraAPI api(office.settings, &office.network);
        bool answered = false;
        QObject::connect(&office.network, &QNetworkAccessManager::finished, [&answered] { answered = true; });
        {
            HeldPool pool;
            QCoro::Task<Outcome<Products>> load = getProducts(api, office.settings);
            QTRY_VERIFY(answered);
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            QVERIFY2(!load.isReady(), "the goods were decoded while every worker was held");
            pool.letGo();
            const auto products = QCoro::waitFor(std::move(load));
            QVERIFY(products);
            QCOMPARE(products->data.size(), 2);
            QCOMPARE(products->data[0].image,
                     std::optional<QString>("https://img.shop.example/p/17.jpg/200"));
            QCOMPARE(office.server.requests().first().path, "/1.0/catalog/catalog");
            QCOMPARE(office.sentParams(0), boost::json::value(boost::json::object()));
        }
        answered = false;
        office.server.enqueueJson(sample::catalogueAnswer(largeCatalogue, 17));
        const int turns = uiTurnsWhileRead(office, api, answered);
        QVERIFY2(
            turns >= 100,
            qPrintable(QStringLiteral("the UI thread turned %1 times while the goods were read").arg(turns)));
    }

    // A product cache with its index: order as received, a repeated code in the first one's place.
    void productCatalogueIsReadyToSwapIn() {
        Office office;
        office.server.enqueueJson(
            R"({"status":"ok","data":[{"code":"1","name":"Кава"},{"code":"2","name":"Чай"},
            {"code":"1","name":"Кава мелена"}]})");
        auto catalogue = QCoro::waitFor(getProductCatalogue(office.api, office.settings));
        QVERIFY(catalogue);
        QCOMPARE(catalogue->products.keys(), (QStringList{"1", "2"}));
        QCOMPARE(catalogue->products.find("1")->name, "Кава мелена");
        ProductCache shared = std::move(catalogue->products); // as the dashboard swaps it in
        const auto rows = catalogue->index->filter(shared, u"", u"МЕЛЕНА");
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(catalogue->index->code(rows.front()), "1");
    }

    // The fresh goods and their index take the cache's place; the old goods are freed elsewhere,
    // while a text of theirs kept by the sale stays good. An index that no longer matches the cache
    // (goods put in by hand) is built again.
    void replacingTheCache() {
        Config config;
        config.catalogue.putProduct(Product{.code = "OLD-1"});
        QCOMPARE(currentProductIndex(config)->size(), 1);
        ProductCatalogue fresh;
        for (const auto &[code, name] : {std::pair{"17", "Хліб"}, std::pair{"18", "Батон"}}) {
            fresh.products.insert(code, fixtures::goods(code, name));
        }
        fresh.index = std::make_shared<const CatalogueIndex>(fresh.products);
        const CatalogueIndex *freshIndex = fresh.index.get();
        // The cart's copy shares its characters with the cached record until that record is freed.
        const QString keptByTheCart = config.catalogue.products().find("OLD-1")->code;
        QVERIFY(!keptByTheCart.isDetached());

        // With every worker of the pool held up, the old goods can only be freed on this thread.
        QThreadPool &pool = *QThreadPool::globalInstance();
        const int workers = pool.maxThreadCount();
        pool.setMaxThreadCount(1);
        QSemaphore holdUp;
        pool.start([&holdUp] { holdUp.acquire(); });
        QVERIFY(replaceProductCache(config, std::move(fresh)));
        QCOMPARE(config.catalogue.products().keys(), (QStringList{"17", "18"}));
        QCOMPARE(currentProductIndex(config).get(), freshIndex);
        const auto index = currentProductIndex(config);
        QCOMPARE(index->code(index->filter(config.catalogue.products(), u"", u"хліб").front()), "17");
        const bool freedHere = keptByTheCart.isDetached();
        holdUp.release();
        pool.waitForDone();
        pool.setMaxThreadCount(workers);
        QVERIFY2(!freedHere, "the old goods were freed on the calling thread");
        // Freed by the worker: the cart's copy is now the only owner of its characters, and intact.
        QVERIFY(keptByTheCart.isDetached());
        QCOMPARE(keptByTheCart, "OLD-1");

        ProductCatalogue empty;
        empty.index = std::make_shared<const CatalogueIndex>(empty.products);
        QVERIFY(!replaceProductCache(config, std::move(empty)));
        QCOMPARE(config.catalogue.products().keys(), (QStringList{"17", "18"}));
        QCOMPARE(config.catalogue.productIndex().get(), freshIndex);

        config.catalogue.removeProduct("18");
        const auto rebuilt = currentProductIndex(config);
        QVERIFY(rebuilt.get() != freshIndex);
        QCOMPARE(rebuilt->size(), 1);
        config.clearSignedInState();
        QVERIFY(!config.catalogue.productIndex());
    }

    // The goods are read from the answer's bytes, not from api()'s tree, yet must come out as the
    // client reads any answer: in the named charset, ISO-8859-1 when none is named, a malformed
    // UTF-8 sequence as U+FFFD.
    void productsReadAsTheClientReadsAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        const QString answer = QStringLiteral(
            R"({"status":"ok","data":[{"code":"1","name":"Чай"},{"code":"2","name":"Кава"}]})");
        QTest::newRow("UTF-8") << answer.toUtf8() << QByteArray("application/json; charset=UTF-8");
        QTest::newRow("windows-1251") << QByteArray(QStringEncoder("windows-1251").encode(answer))
                                      << QByteArray("application/json; charset=\"windows-1251\"");
        QTest::newRow("no charset named") << answer.toUtf8() << QByteArray("application/json");
        QTest::newRow("malformed UTF-8") << answer.toUtf8().replace("Кава", "К\xff\xc0ава")
                                         << QByteArray("application/json; charset=utf-8");
        QTest::newRow("byte-order mark")
            << "\xef\xbb\xbf" + answer.toUtf8() << QByteArray("application/json; charset=utf-8");
    }

    void productsReadAsTheClientReadsAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        Office office;
        office.server.enqueue(ScriptedResponse::typed(body, contentType));
        office.server.enqueue(ScriptedResponse::typed(body, contentType));
        const ApiResult tree = QCoro::waitFor(office.api.api("catalog/catalog", boost::json::object()));
        QVERIFY(tree.accepted());
        const auto expected = Products::fromJson(*tree.envelope, office.settings.imageHost);
        const auto products = QCoro::waitFor(getProducts(office.api, office.settings));
        QVERIFY(expected && products);
        QCOMPARE(products->data, expected->data);
        QCOMPARE(products->data.size(), 2);
    }

    // A refused catalogue is read once, on the worker that reads goods; the reason, err() and the
    // console are those that api() gives for the same answer.
    void refusalsReadAsTheClientJudgesThem_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("message a text") << QByteArray(R"({"status":"error","message":"Каталог «закрито»"})");
        QTest::newRow("no message") << QByteArray(R"({"status":"error","data":[]})");
        QTest::newRow("message null") << QByteArray(R"({"status":"error","message":null})");
        QTest::newRow("message a number") << QByteArray(R"({"message":12.5,"status":"denied"})");
        QTest::newRow("message an object")
            << QByteArray(R"({"status":"error","message":{"uk":"ні","code":[1,true,null]}})");
        QTest::newRow("message repeated")
            << QByteArray(R"({"message":"перше","status":"no","message":"друге"})");
        QTest::newRow("a text, then an object")
            << QByteArray(R"({"message":"перше","status":0,"message":{"b":1}})");
        QTest::newRow("an object, then a text")
            << QByteArray(R"({"message":[1],"status":0,"message":"друге"})");
        QTest::newRow("status ok, then not")
            << QByteArray(R"({"status":"ok","data":[],"status":"error","message":"пізно"})");
        QTest::newRow("message inside data") << QByteArray(R"({"status":"error","data":{"message":"ні"}})");
        QTest::newRow("after a byte-order mark")
            << QByteArray("\xef\xbb\xbf{\"status\":\"error\",\"message\":\"ні\"}");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("an array") << QByteArray(R"([{"status":"error"}])");
    }
    void refusalsReadAsTheClientJudgesThem() {
        QFETCH(QByteArray, body);
        Office office;
        office.server.enqueueJson(body);
        office.server.enqueueJson(body);
        ConsoleCapture console;
        const auto decodeErrors = [&console] { return console.captured().filter("DECODE ERR").size(); };
        const ApiResult tree = QCoro::waitFor(office.api.api("catalog/catalog", boost::json::object()));
        QVERIFY(!tree.accepted() && !tree.transportFailure);
        const QString treeErr = office.api.err();
        const qsizetype treeDecodeErrors = decodeErrors();
        QCOMPARE(treeDecodeErrors, tree.refusal.isEmpty() ? 1 : 0);
        const auto products = QCoro::waitFor(getProducts(office.api, office.settings));
        QVERIFY(!products);
        QCOMPARE(products.reason, tree.refusal);
        QCOMPARE(office.api.err(), treeErr);
        QCOMPARE(decodeErrors(), 2 * treeDecodeErrors);
    }

    void failedReadsGiveNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("console");

        const struct {
            const char *name;
        } operations[] = {{"getProducts"}, {"getProductCatalogue"}, {"getcategories"}, {"getCustomers"}};
        for (const auto &[name] : operations) {
            QTest::addRow("%s refused", name)
                << name << ScriptedResponse::json(R"({"status":"error","message":"нема"})") << "api: нема"
                << "error:";
            QTest::addRow("%s HTTP 500", name) << name << ScriptedResponse::json("{}", 500) << "no response"
                                               << "error:";
            QTest::addRow("%s host gone", name) << name << ScriptedResponse::hangUp() << ""
                                                << "error:";
            QTest::addRow("%s not JSON", name) << name << ScriptedResponse::json("<html>") << ""
                                               << "";
        }
        QTest::newRow("getProducts price a number")
            << "getProducts" << ScriptedResponse::json(R"({"status":"ok","data":[{"priceRetailUAH":5}]})")
            << ""
            << "data[0].priceRetailUAH";
        QTest::newRow("getProductCatalogue image a boolean")
            << "getProductCatalogue" << ScriptedResponse::json(R"({"status":"ok","data":[{"image":true}]})")
            << ""
            << "data[0].image";
        QTest::newRow("getcategories data an array")
            << "getcategories" << ScriptedResponse::json(R"({"status":"ok","data":[{"id":"1"}]})") << ""
            << "getcategories() error: unreadable";
        QTest::newRow("getCustomers amount a number")
            << "getCustomers" << ScriptedResponse::json(R"({"status":"ok","data":[{"amount":1}]})") << ""
            << "getCustomers() error:";
    }

    void failedReadsGiveNothing() {
        QFETCH(QString, operation);
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, err);
        QFETCH(QString, console);
        Office office;
        office.server.enqueue(response);
        ConsoleCapture capture;
        const auto [gotSomething, reason] = read(office, operation);
        QVERIFY(!gotSomething);
        QCOMPARE(reason, err);
        QCOMPARE(office.api.err(), err);
        if (!console.isEmpty())
            QVERIFY2(capture.anyContains(console), qPrintable(capture.captured().join('\n')));
    }

    // The dashboard's two loads side by side: the goods refused and answered last, the user refused
    // otherwise and answered first. Each caller gets its own reason with its result.
    void sideBySideLoadsKeepTheirOwnReasons() {
        Office office;
        ScriptedResponse goods = ScriptedResponse::json(R"({"status":"error","message":"каталог зайнятий"})");
        goods.held = true;
        office.server.enqueue(goods);
        office.server.enqueueJson("{}", 500);

        QCoro::Task<Outcome<ProductCatalogue>> catalogueLoad =
            getProductCatalogue(office.api, office.settings);
        QTRY_COMPARE(office.server.requests().size(), 1);
        const Outcome<User> user = QCoro::waitFor(office.api.getUser());
        office.server.releaseHeld();
        const Outcome<ProductCatalogue> catalogue = QCoro::waitFor(std::move(catalogueLoad));

        QCOMPARE(office.server.requests()[1].path, "/1.0/users/get_user_by_token");
        QVERIFY(!user && !catalogue);
        QCOMPARE(user.reason, "no response");
        QCOMPARE(catalogue.reason, "api: каталог зайнятий");
        QCOMPARE(office.api.err(), "api: каталог зайнятий");
    }

    void categoriesAndCustomers() {
        Office office;
        office.server.enqueueJson(
            R"({"status":"ok","data":{"7":{"id":"7","name":"Напої"},"3":{"id":"3","name":"Хліб"}}})");
        office.server.enqueueJson(R"({"status":"ok","data":[{"id":"c1","name":"Олена","discount":"5"}]})");
        const auto categories = QCoro::waitFor(getcategories(office.api));
        const auto customers = QCoro::waitFor(getCustomers(office.api));
        QVERIFY(categories && customers);
        QCOMPARE(categories->data.size(), 2);
        QCOMPARE(categories->data[0].name, "Напої");
        QCOMPARE(customers->data.first().discount, "5");
        QCOMPARE(office.server.requests()[0].path, "/1.0/catalog/categories");
        QCOMPARE(office.server.requests()[1].path, "/1.0/clients/clients");
    }

    // What the product form gives is sent as is, an empty price as "0" included.
    void updateSendsTheForm() {
        Office office;
        office.server.enqueueJson(R"({"status":"ok"})");
        const boost::json::object form{{"code", "17"},      {"name", "Хліб"},    {"priceRetailUAH", "0"},
                                       {"categoryId", "3"}, {"description", ""}, {"unitsCode", ""},
                                       {"barcode", ""},     {"tax_group", ""},   {"code_uktzed", ""}};
        QVERIFY(QCoro::waitFor(update(office.api, QUrl(), "catalog/product_update", form)));
        QCOMPARE(office.server.requests().first().path, "/1.0/catalog/product_update");
        const auto sent = office.sentParams(0).as_object();
        QCOMPARE(sent.at("priceRetailUAH"), boost::json::value("0"));
        QCOMPARE(sent.size(), form.size());
        for (const auto &member : form)
            QCOMPARE(sent.at(member.key()), member.value());
    }

    void updateRefusedOrUnreachable() {
        Office office;
        office.server.enqueueJson(R"({"status":"error","message":"duplicate barcode"})");
        const Outcome<std::optional<Product>> refused =
            QCoro::waitFor(update(office.api, QUrl(), "catalog/product_add", {{"name", "x"}}));
        QVERIFY(!refused);
        QCOMPARE(refused.reason, "api: duplicate barcode");
        QCOMPARE(office.api.err(), "api: duplicate barcode");
        office.server.enqueue(ScriptedResponse::hangUp());
        ConsoleCapture capture;
        const Outcome<std::optional<Product>> lost =
            QCoro::waitFor(update(office.api, QUrl(), "catalog/product_add", {{"name", "y"}}));
        QVERIFY(!lost);
        QCOMPARE(lost.reason, "");
        QVERIFY(capture.anyContains("update() error:"));
    }

    // The stock service's answer counts whatever the HTTP status, with its headers and query.
    void stockServiceReadsAnyStatus() {
        Office office;
        office.server.enqueueJson(stockMoves, 500);
        OrderedMap<QString, QString> params{{"product_u_id", "7300003"}, {"limit", "20"}, {"offset", "0"}};
        const auto stocks = QCoro::waitFor(getProductStocks(office.network, office.settings, params, "517"));
        QVERIFY(stocks);
        QCOMPARE(stocks->data.size(), 2);
        QCOMPARE(stocks->data[1].sale_u_id, "s-9");
        const RecordedRequest &request = office.server.requests().first();
        QCOMPARE(request.path, "/prod/productstock");
        QCOMPARE(office.queryKeys(0),
                 (QStringList{"product_u_id", "limit", "offset", "store_u_id", "status"}));
        QCOMPARE(request.queryValue("store_u_id"), "517");
        QCOMPARE(request.queryValue("status"), "1");
        QCOMPARE(request.header("pkgname"), "com.drumvale.tovira");
        // Asked for by the network stack, which then unpacks the answer itself.
        const QByteArray encodings = request.header("Accept-Encoding");
        QVERIFY2(QByteArray(encodings).replace(' ', "").split(',').contains("gzip"), encodings.constData());
        QCOMPARE(params.keys(), office.queryKeys(0));
    }

    // The caller's map keeps the added keys; a second request sends each once, with the current org.
    void secondStockRequestSendsKeysOnce() {
        Office office;
        office.server.enqueueJson(stockMoves);
        office.server.enqueueJson(stockMoves);
        OrderedMap<QString, QString> params{{"product_u_id", "1"}};
        QVERIFY(QCoro::waitFor(getProductStocks(office.network, office.settings, params, "517")));
        QVERIFY(QCoro::waitFor(getProductStocks(office.network, office.settings, params, "900")));
        QCOMPARE(office.queryKeys(1), (QStringList{"product_u_id", "store_u_id", "status"}));
        QCOMPARE(office.server.requests()[1].queryValue("store_u_id"), "900");
    }

    void stockServiceFailures_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("reason");
        ScriptedResponse damaged = gzipped(stockMoves);
        damaged.body.chop(12);
        QTest::newRow("silent past the limit")
            << ScriptedResponse::silentFor(3000) << "no answer within 300 ms";
        QTest::newRow("unreachable") << ScriptedResponse::hangUp() << "unreachable";
        QTest::newRow("not JSON") << ScriptedResponse::json("<html>502</html>", 502) << "not a JSON object";
        QTest::newRow("JSON but not an object") << ScriptedResponse::json("[]") << "not a JSON object";
        QTest::newRow("unreadable record")
            << ScriptedResponse::json(R"({"data":[{"quantity":5}]})") << "unreadable answer";
        // A refusal has no "data": it is no empty list of movements.
        QTest::newRow("refused with an error")
            << ScriptedResponse::json(R"({"error":"немає такого товару"})", 404)
            << "refused: немає такого товару";
        QTest::newRow("refused with a message")
            << ScriptedResponse::json(R"({"status":"error","message":"зачинено"})") << "refused: зачинено";
        QTest::newRow("no data, no reason")
            << ScriptedResponse::json(R"({"status":"ok"})", 500) << R"(refused: {"status":"ok"})";
        // A redirect left standing is a failed transfer with its status, whatever its body.
        QTest::newRow("redirect without a place")
            << ScriptedResponse::json(stockMoves, 301) << "unreachable: redirected (HTTP 301), not followed";
        QTest::newRow("multiple choices")
            << ScriptedResponse::typed("<html>choose</html>", "text/html", 300) << "redirected (HTTP 300)";
        QTest::newRow("gzip cut short") << damaged << "not a JSON object";
        QTest::newRow("said gzip, was not") << [] {
            ScriptedResponse r = ScriptedResponse::json(stockMoves);
            r.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
            return r;
        }() << "not a JSON object";
    }

    void stockServiceFailures() {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, reason);
        Office office;
        office.server.enqueue(response);
        office.api.err("untouched");
        OrderedMap<QString, QString> params;
        QElapsedTimer clock;
        clock.start();
        const Outcome<ProductStocks> stocks =
            QCoro::waitFor(getProductStocks(office.network, office.settings, params, "517"));
        QVERIFY(!stocks);
        QVERIFY(clock.elapsed() < 2500); // the silent service is left after the limit, not waited out
        QVERIFY(!stocks.reason.isEmpty());
        QVERIFY2(stocks.reason.contains(reason), qPrintable(stocks.reason));
        QCOMPARE(office.api.err(), "untouched");
    }

    // A redirect elsewhere is not followed, and what it says is not read as an answer.
    void stockRedirectElsewhereIsAFailedTransfer() {
        Office office;
        ScriptedHttpServer elsewhere;
        elsewhere.enqueueJson(stockMoves);
        ScriptedResponse redirect = ScriptedResponse::json(R"({"data":[]})", 302);
        redirect.headers.append({"Location", elsewhere.baseUrl().toEncoded() + "/prod/productstock"});
        office.server.enqueue(redirect);
        OrderedMap<QString, QString> params;
        const auto stocks = QCoro::waitFor(getProductStocks(office.network, office.settings, params, "517"));
        QVERIFY(!stocks);
        QVERIFY2(stocks.reason.contains("redirected (HTTP 302)"), qPrintable(stocks.reason));
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void gzipBodiesAreUnpacked() {
        Office office;
        office.server.enqueue(gzipped(stockMoves, 500));
        office.server.enqueue(gzipped(R"({"data":[{"id":"1","amount":"-5"},{"id":"2"},{"id":"3"}]})"));
        OrderedMap<QString, QString> params;
        const auto stocks = QCoro::waitFor(getProductStocks(office.network, office.settings, params, "517"));
        QVERIFY(stocks);
        QCOMPARE(stocks->data.size(), 2);
        OrderedMap<QString, QString> customer{{"customer_u_id", "c1"}};
        const auto amounts =
            QCoro::waitFor(getCustomerAmounts(office.network, office.settings, customer, "517"));
        QVERIFY(amounts);
        QCOMPARE(amounts->data.size(), 3);
        QCOMPARE(office.server.requests()[1].path, "/prod/customeramount");
    }

    // A body in another charset is read in it; without one, as ISO-8859-1.
    void bodyCharset() {
        Office office;
        const QString text = QStringLiteral(R"({"data":[{"sale_u_id":"продаж"}]})");
        office.server.enqueue(ScriptedResponse::typed(QStringEncoder("windows-1251").encode(text),
                                                      "application/json; charset=windows-1251"));
        OrderedMap<QString, QString> params;
        const auto stocks = QCoro::waitFor(getProductStocks(office.network, office.settings, params, "1"));
        QVERIFY(stocks);
        QCOMPARE(stocks->data.first().sale_u_id, "продаж");
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestCatalogueOperations)
#include "tst_catalogueOperations.moc"
