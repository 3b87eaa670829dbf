// The stock service ("/prod/...") and the product pictures ("/img/<id>/200") of the local back office,
// over real HTTP.
#include "backoffice/backOfficeServer.h"
#include "backoffice/backOfficeTestClient.h"
#include "backoffice/pictureCheck.h"
#include "backoffice/productPictures.h"
#include "models/account.h"
#include "models/catalogue.h"
#include "support/testMain.h"

#include <QImage>
#include <QTest>
#include <zlib.h>

using namespace tovira::backoffice;
using namespace tovira::backoffice::test;

namespace {

// Runs a back office server inside the test process and reads stock movements, customer amounts
// and product pictures from it by plain GET requests. Before each test, init starts a new server,
// signs a till in and keeps the organisation id and the catalogue, from which the tests pick their
// products. The answers are parsed with the till's own models and checked against the catalogue
// and customer balances, or compared byte for byte. Because server and till are rebuilt each time,
// a deleted product or a switched-on failure does not leak into another test.
const QByteArray kSecret = "k3j8tqv2eze8nlygc2qnver3fdtlec";
const QString kCashier = QStringLiteral("cashier@test.shop");
const QString kPassword = QStringLiteral("5678");
const QByteArray kPackage = "com.drumvale.tovira";
// The complete body of the 403 answer, compared byte for byte, so a change in wording or spacing
// on the server must be repeated here.
const QByteArray kWrongApplication =
    "{\"error\":\"unknown application: header \\\"pkgname\\\" must be \\\"com.drumvale.tovira\\\"\"}";

// Our own gzip reader, so that the test does not trust the server's compressor.
std::optional<QByteArray> gunzip(const QByteArray &bytes) {
    // Window bits 15 is the largest window zlib has, and adding 16 makes it accept the gzip
    // wrapper alone. A bare zlib or raw deflate body therefore fails, as it should under
    // "Content-Encoding: gzip".
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return std::nullopt;
    // zlib declares its input pointer without const but does not write through it, so the cast
    // leaves the caller's bytes unchanged.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    int result = Z_OK;
    // Each pass unpacks up to 16384 bytes and goes on while zlib reports Z_OK. A truncated body
    // ends the loop too: once no progress is possible, inflate returns Z_BUF_ERROR and the result
    // is nullopt.
    while (result == Z_OK) {
        char chunk[16384];
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left over. If 1000 bytes were produced it reads 15384, and 16384 −
        // 15384 = 1000 bytes are appended.
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? std::optional(out) : std::nullopt;
}

// Quantities in thousandths, so that weighed goods add up exactly.
qint64 thousandths(const QString &quantity) {
    // "2.500" becomes 2500. Rounding removes the small error that passing through double can
    // leave. Text that is not a number counts as 0.
    return qRound64(quantity.toDouble() * 1000);
}

} // namespace

// Qt Test calls init and cleanup around each test function and again for each data row, so the
// members below always belong to the row being run.
class TestBackOfficeStock : public QObject {
    Q_OBJECT

    std::unique_ptr<BackOfficeServer> m_server;
    // Declared after the server and so destroyed before it, the same order that cleanup follows.
    std::unique_ptr<TestTill> m_till;
    QString m_orgId;
    // A snapshot from the start of the test. It is not refreshed, so a product deleted later still
    // has its entry and picture address here.
    tovira::Products m_products;

    // Sends a GET with the query items given, borrowing just the network manager from the till. A
    // null package leaves the pkgname header out, whereas an empty but non-null one would send it
    // empty. The default "identity" asks for an uncompressed body, so most tests can parse the
    // answer directly.
    HttpResult stockGet(const QString &path, const QList<std::pair<QString, QString>> &items,
                        const QByteArray &package = kPackage, const QByteArray &acceptEncoding = "identity") {
        QUrl url = m_server->baseUrl().resolved(QUrl(path));
        QUrlQuery query;
        for (const auto &[name, value] : items)
            query.addQueryItem(name, value);
        url.setQuery(query);
        QNetworkRequest request(url);
        if (!package.isNull())
            request.setRawHeader("pkgname", package);
        // Set by hand, the header also keeps Qt from unpacking the answer.
        request.setRawHeader("Accept-Encoding", acceptEncoding);
        return httpGet(m_till->network(), request);
    }

    // The till's stock request for a product: its map with the organisation and status added.
    HttpResult productStock(const QString &productId, const QString &offset = QStringLiteral("1"),
                            const QByteArray &acceptEncoding = "identity") {
        // Asks for one page at the given offset. The first page has to hold the product's whole
        // history, since stockMovementsAddUpToTheStock sums up this single answer.
        return stockGet(QStringLiteral("/prod/productstock"),
                        {{"product_u_id", productId},
                         {"limit", "1"},
                         {"offset", offset},
                         {"store_u_id", m_orgId},
                         {"status", "1"}},
                        kPackage, acceptEncoding);
    }

    // Takes a path, not a full address, and resolves it against the running server. No pkgname
    // header is sent, so pictures must be served without it.
    HttpResult picture(const QString &path) {
        return httpGet(m_till->network(), m_server->baseUrl().resolved(QUrl(path)));
    }

    // Returns copies in catalogue order, so first() and last() pick the same products on every
    // call within a test.
    QList<tovira::Product> productsWhere(const std::function<bool(const tovira::Product &)> &test) const {
        QList<tovira::Product> found;
        std::copy_if(m_products.data.begin(), m_products.data.end(), std::back_inserter(found), test);
        return found;
    }

private slots:
    // The order is fixed: the address is read once the server listens, the till needs that
    // address, and the catalogue call comes after signing in. If a check fails here, Qt Test skips
    // the test function, so the tests can rely on both pointers being set.
    void init() {
        BackOfficeOptions options;
        options.secret = kSecret;
        options.demo = {kCashier, QStringLiteral("nocash@test.shop"), kPassword};
        m_server = std::make_unique<BackOfficeServer>(options);
        // Port 0 asks for whichever port is free, so no fixed number is needed; a result of 0
        // counts as failure.
        QVERIFY(m_server->listen(0) != 0);
        m_till = std::make_unique<TestTill>(m_server->baseUrl(), kSecret);
        QVERIFY(m_till->signIn(kCashier, kPassword));
        const auto user = tovira::User::fromJson(m_till->user().object().at("data").as_object());
        QVERIFY(user);
        // Sent as store_u_id in the stock requests, which are refused without it.
        m_orgId = user->orgId;
        const auto products = tovira::Products::fromJson(
            m_till->call(QStringLiteral("catalog/catalog"), boost::json::object()).object(),
            m_server->baseUrl());
        QVERIFY(products);
        m_products = *products;
    }
    void cleanup() {
        // The till goes first because its network manager may still hold connections to the
        // server.
        m_till.reset();
        m_server.reset();
    }

    // Replays the movements of each tracked product and expects to land on the stock shown in the
    // catalogue. Receipts of 10.000 and an outgoing 2.500 would give 10000 − 2500 = 7500, which
    // matches a stock of "7.5".
    void stockMovementsAddUpToTheStock() {
        const auto tracked = productsWhere([](const auto &p) { return p.track == QLatin1String("1"); });
        // Without a lower bound, an empty selection would let the loop pass having checked
        // nothing.
        QVERIFY(tracked.size() >= 5);
        bool weighedSeen = false;
        for (const auto &product : tracked) {
            const HttpResult answer = productStock(product.id);
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.contentType, QByteArray("application/json; charset=utf-8"));
            QString error;
            const auto movements = tovira::ProductStocks::fromJson(answer.object(), &error);
            QVERIFY2(movements, qPrintable(error));
            QVERIFY(!movements->data.isEmpty());
            qint64 balance = 0;
            // Timestamps are compared as text, and "9999" sorts after any that begins with a
            // present-day year, so the first movement passes.
            QString newer = QStringLiteral("9999");
            for (const auto &movement : movements->data) {
                const qint64 quantity = thousandths(movement.quantity);
                // Type "1" adds to the stock and every other type takes away. The quantity itself
                // is read without regard to direction.
                balance += movement.type == QLatin1String("1") ? quantity : -quantity;
                // A sale id must be there for type "2" and absent for the rest; comparing the two
                // booleans checks both directions at once.
                QCOMPARE(movement.sale_u_id.isEmpty(), movement.type != QLatin1String("2"));
                // Equal times are allowed, since two movements may share one timestamp.
                QVERIFY2(movement.created_date_time <= newer, "newest first");
                newer = movement.created_date_time;
            }
            QCOMPARE(balance, thousandths(product.cur_adr_ostatok));
            weighedSeen = weighedSeen || product.is_weight == QLatin1String("1");
        }
        // Makes sure that goods sold by weight were among those summed, where fractions of a unit
        // matter.
        QVERIFY(weighedSeen);
    }

    // An offset past the last page, a product without stock tracking and an unknown id all get the
    // same empty list with the same bytes, not an error.
    void stockPagesAndOtherGoods() {
        const auto tracked = productsWhere([](const auto &p) { return p.track == QLatin1String("1"); });
        QVERIFY(!tracked.isEmpty());
        const QByteArray firstPage = productStock(tracked.first().id).body;
        // "0", as the till sends after a pull-down, is the first page as well.
        QCOMPARE(productStock(tracked.first().id, QStringLiteral("0")).body, firstPage);
        QCOMPARE(productStock(tracked.first().id, QStringLiteral("2")).body, QByteArray(R"({"data":[]})"));
        const auto untracked = productsWhere([](const auto &p) { return p.track != QLatin1String("1"); });
        QCOMPARE(productStock(untracked.first().id).body, QByteArray(R"({"data":[]})"));
        QCOMPARE(productStock(QStringLiteral("999999")).body, QByteArray(R"({"data":[]})"));
    }

    // The null array in the first row makes stockGet omit the header. The last row differs from
    // the accepted name in letter case alone, so the comparison has to be exact.
    void stockServiceChecksTheApplication_data() {
        QTest::addColumn<QByteArray>("package");
        QTest::newRow("no pkgname") << QByteArray();
        QTest::newRow("other application") << QByteArray("com.example.other");
        QTest::newRow("other letter case") << QByteArray("COM.DRUMVALE.TOVIRA");
    }
    void stockServiceChecksTheApplication() {
        QFETCH(QByteArray, package);
        // Product and organisation are valid, which leaves the application name as the one reason
        // for refusal.
        const HttpResult answer =
            stockGet(QStringLiteral("/prod/productstock"),
                     {{"product_u_id", m_products.data.first().id}, {"store_u_id", m_orgId}}, package);
        QCOMPARE(answer.status, 403);
        QCOMPARE(answer.body, kWrongApplication);
    }

    // In HTTP, "*" stands for any coding and a quality of 0 means "not acceptable". Looking for
    // the word gzip in the header would therefore get both the "anything" and the "refused" row
    // wrong.
    void stockAnswerIsGzipWhenAsked_data() {
        QTest::addColumn<QByteArray>("acceptEncoding");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("gzip, as the till asks") << QByteArray("gzip") << true;
        QTest::newRow("among others") << QByteArray("deflate, gzip;q=0.8") << true;
        QTest::newRow("anything") << QByteArray("*") << true;
        QTest::newRow("refused") << QByteArray("gzip;q=0") << false;
        QTest::newRow("identity") << QByteArray("identity") << false;
    }
    void stockAnswerIsGzipWhenAsked() {
        QFETCH(QByteArray, acceptEncoding);
        QFETCH(bool, gzip);
        // first() refers into a temporary list, so the id is copied out before that list goes
        // away.
        const QString productId =
            productsWhere([](const auto &p) { return p.track == QLatin1String("1"); }).first().id;
        // The uncompressed answer to the same request is the reference for both outcomes.
        const QByteArray plain = productStock(productId).body;
        const HttpResult answer = productStock(productId, QStringLiteral("1"), acceptEncoding);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.header("Content-Encoding"), gzip ? QByteArray("gzip") : QByteArray());
        // Expected on plain answers as well: a cache has to know that the body depends on this
        // request header, whichever form it stored.
        QCOMPARE(answer.header("Vary"), QByteArray("Accept-Encoding"));
        // The length counts the bytes sent, so for gzip it is the compressed size and not that of
        // the JSON inside.
        QCOMPARE(answer.header("Content-Length").toLongLong(), answer.body.size());
        if (!gzip) {
            QCOMPARE(answer.body, plain);
            return;
        }
        const auto unpacked = gunzip(answer.body);
        QVERIFY(unpacked);
        QCOMPARE(*unpacked, plain);
    }

    // Reads the amounts customer by customer, then once without a customer, and expects the same
    // number of records. A record lost, repeated or given to the wrong customer in a way that
    // changes the count shows up as a difference.
    void customerAmountsReadAsTillRecords() {
        const auto customers = tovira::Customers::fromJson(
            m_till->call(QStringLiteral("clients/clients"), boost::json::object()).object());
        QVERIFY(customers);
        int total = 0;
        for (const auto &customer : customers->data) {
            const HttpResult answer =
                stockGet(QStringLiteral("/prod/customeramount"),
                         {{"customer_u_id", customer.id}, {"store_u_id", m_orgId}, {"status", "1"}});
            QString error;
            const auto amounts = tovira::CustomerAmounts::fromJson(answer.object(), &error);
            QVERIFY2(amounts, qPrintable(error));
            // A customer with a balance has the movements behind it.
            if (customer.amount.toDouble() != 0)
                QVERIFY(!amounts->data.isEmpty());
            total += int(amounts->data.size());
        }
        // Keeps the final comparison from passing as 0 against 0.
        QVERIFY(total > 0);
        // Leaving customer_u_id out asks for the whole organisation. A product request differs
        // here: without its product_u_id it is refused.
        const HttpResult all = stockGet(QStringLiteral("/prod/customeramount"), {{"store_u_id", m_orgId}});
        const auto amounts = tovira::CustomerAmounts::fromJson(all.object());
        QVERIFY(amounts);
        QCOMPARE(int(amounts->data.size()), total);
    }

    // Each row breaks one rule and keeps the other required items valid, so the expected message
    // names just that item. The messages also state the accepted range, which ties these rows to
    // the server's limits.
    void badStockRequests_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("no product") << "/prod/productstock"
                                    << "store_u_id=1" << 400 << R"(query "product_u_id" is missing)";
        // The upper bound is the largest signed 64-bit integer.
        QTest::newRow("product not a number")
            << "/prod/productstock"
            << "product_u_id=abc&store_u_id=1" << 400
            << R"(query "product_u_id" must be a whole number from 1 to 9223372036854775807, not "abc")";
        QTest::newRow("no organisation") << "/prod/productstock"
                                         << "product_u_id=1" << 400 << R"(query "store_u_id" is missing)";
        // The limit starts at 1, unlike the offset below, where 0 is valid and means the first
        // page.
        QTest::newRow("no pages") << "/prod/productstock"
                                  << "product_u_id=1&store_u_id=1&limit=0" << 400
                                  << R"(query "limit" must be a whole number from 1 to 10, not "0")";
        QTest::newRow("negative offset")
            << "/prod/productstock"
            << "product_u_id=1&store_u_id=1&offset=-1" << 400
            << R"(query "offset" must be a whole number from 0 to 1000000, not "-1")";
        // %3B is an encoded semicolon. The value reaches the server as "1;1" and must be refused
        // whole, not read as 1 up to the separator.
        QTest::newRow("customer not a number")
            << "/prod/customeramount"
            << "customer_u_id=1%3B1&store_u_id=1" << 400
            << R"(query "customer_u_id" must be a whole number from 1 to 9223372036854775807, not "1;1")";
        QTest::newRow("unknown path")
            << "/prod/salesreport"
            << "store_u_id=1" << 404
            << "unknown stock service path: use prod/productstock or prod/customeramount";
    }
    void badStockRequests() {
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, error);
        QList<std::pair<QString, QString>> items;
        // Decodes the items because stockGet builds the query anew and expects plain values. It
        // also adds the accepted pkgname, so these requests get past the application check.
        for (const auto &item : QUrlQuery(query).queryItems(QUrl::FullyDecoded))
            items.append({item.first, item.second});
        const HttpResult answer = stockGet(path, items);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.contentType, QByteArray("application/json; charset=utf-8"));
        QCOMPARE(QString::fromUtf8(answer.object().at("error").as_string().c_str()), error);
    }

    void stockFailureSwitch() {
        // The till reads the body whatever the status, so an HTTP 500 must still carry a JSON object.
        m_server->failNext(QStringLiteral("prod/productstock"), Failure{Failure::Kind::HttpError});
        const QString productId = m_products.data.first().id;
        const HttpResult failed = productStock(productId);
        QCOMPARE(failed.status, 500);
        // With an error code passed in, malformed JSON does not throw; the check below then fails
        // and prints the body received.
        boost::json::error_code error;
        const boost::json::value body = boost::json::parse(
            std::string_view(failed.body.constData(), std::size_t(failed.body.size())), error);
        QVERIFY2(!error && body.is_object(), failed.body.constData());
        // The till's parser has to accept the error object too, and not just well-formed stock
        // lists.
        QVERIFY(tovira::ProductStocks::fromJson(body.as_object()));
        // The failure holds for one request: the same call right after it succeeds.
        QCOMPARE(productStock(productId).status, 200);
    }

    void picturesArePng() {
        const auto pictured = productsWhere([](const auto &p) { return p.image.has_value(); });
        // Two pictured products are needed, because the first and the last are compared with each
        // other at the end.
        QVERIFY(pictured.size() >= 2);
        // Keeps the path alone; picture() supplies the server's address.
        const QString path = QUrl(*pictured.first().image).path();
        const HttpResult answer = picture(path);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("image/png"));
        QImage image;
        QVERIFY(image.loadFromData(answer.body, "PNG"));
        QCOMPARE(image.size(), QSize(200, 200));
        // The image has 200 × 200 = 40000 pixels, so this asks for just over half a percent of
        // them.
        QVERIFY(whitePixels(image) > 200);
        // Asking twice must give identical bytes, so the drawing may not depend on time or chance,
        // while another product must give a different picture.
        QCOMPARE(picture(path).body, answer.body);
        QVERIFY(picture(QUrl(*pictured.last().image).path()).body != answer.body);
    }

    // Covers a size other than 200, an id that is not a number, an id absent from the catalogue
    // and a path cut short. All of them are 404, and none is treated as a bad request.
    void missingPictures_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("other size") << "/img/1/100";
        QTest::newRow("not an id") << "/img/abc/200";
        QTest::newRow("unknown product") << "/img/999999/200";
        QTest::newRow("nothing after the id") << "/img/1";
    }
    void missingPictures() {
        QFETCH(QString, path);
        QCOMPARE(picture(path).status, 404);
    }

    void goodsWithoutPictureOrDeletedHaveNone() {
        const auto bare = productsWhere([](const auto &p) { return !p.image.has_value(); });
        QVERIFY(!bare.isEmpty());
        QCOMPARE(picture(QStringLiteral("/img/%1/200").arg(bare.first().id)).status, 404);
        // A copy, so the product outlives the temporary list it was picked from.
        const tovira::Product deleted =
            productsWhere([](const auto &p) { return p.image.has_value(); }).first();
        // Proves that the picture was there before the deletion; otherwise the 404 at the end
        // would show nothing.
        QCOMPARE(picture(QUrl(*deleted.image).path()).status, 200);
        QVERIFY(m_till
                    ->call(QStringLiteral("catalog/product_delete"),
                           boost::json::object{{"code", deleted.code.toStdString()}})
                    .isOk());
        // The address comes from the old snapshot, as a till that has not reloaded its catalogue
        // would use it. Deletion goes by the product's code, while the picture path carries its
        // id.
        QCOMPARE(picture(QUrl(*deleted.image).path()).status, 404);
    }

    // Initials come from the first two words that start with a letter, in upper case. In the first
    // row quotation marks are passed over, and "мл" is left out as a third word; in the third row
    // the 7 is skipped and "злаків" leads. A name without letters gives an empty string.
    void pictureInitials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("quoted brand")
            << QStringLiteral("Молоко «Галичина» 2,5% 900 мл") << QStringLiteral("МГ");
        QTest::newRow("one word") << QStringLiteral("банани") << QStringLiteral("Б");
        QTest::newRow("number first") << QStringLiteral("7 злаків, пластівці") << QStringLiteral("ЗП");
        QTest::newRow("no letters") << QStringLiteral("2024") << QString();
    }
    // Calls the function directly and needs no server, although init still starts one for each
    // row.
    void pictureInitials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(tovira::backoffice::pictureInitials(name), initials);
    }
};

// Pictures are drawn with fonts, which need a GUI application (offscreen under CTest).
TOVIRA_TEST_MAIN(TestBackOfficeStock)
#include "tst_backofficeStock.moc"
