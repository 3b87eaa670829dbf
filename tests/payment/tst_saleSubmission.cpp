#include "fixtures/cartFixture.h"
#include "fixtures/paymentTypes.h"
#include "fixtures/tillFixture.h"
#include "payment/paymentActivityState.h"
#include "sales/saleJournal.h"
#include "sales/salesOperations.h"
#include "support/testMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace tovira;
using backoffice::Failure;

namespace {

using Kind = Failure::Kind;

// The "q" the request to `operation` carried, read back from its signed token.
QJsonObject sentQuery(const RequestLog &log, const QString &operation) {
    for (const QUrl &url : log.urls) {
        if (!url.path().endsWith(operation))
            continue;
        const QString token = QUrlQuery(url).queryItemValue("j");
        const QByteArray claims =
            QByteArray::fromBase64(token.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
        return QJsonDocument::fromJson(claims).object().value("q").toObject();
    }
    return {};
}

// The day's sales at the back office, as the till's own history read gives them.
int salesOfToday(ToviraAPI &api) {
    const auto sales = QCoro::waitFor(getSales(api, {{"limit", "1"}, {"offset", "1"}}));
    if (!sales)
        return -1;
    return int(std::count_if(sales->data.begin(), sales->data.end(),
                             [](const Sale &sale) { return sale.operation_type == u"Продажа"; }));
}

} // namespace

class TestSaleSubmission : public QObject {
    Q_OBJECT
private slots:
    void init() {
        shop = std::make_unique<DashboardFixture>();
        folder = std::make_unique<QTemporaryDir>();
        journal = std::make_unique<SaleJournal>(folder->path());
        shop->till.context.saleJournal = journal.get();
    }

    // The cart's worked example, 10 % off, paid with 100.00 in cash: what leaves in the token.
    void cashEntryOfTheWorkedExample() {
        cartTest::fillExample(shop->till.config);
        for (const QString code : {"A", "B", "C"}) { // a check needs the unit and tax group of each line
            Product product = *shop->till.config.catalogue.product(code);
            product.unit_id = product.tax_group = "1";
            shop->till.config.catalogue.putProduct(product);
        }
        paymentTest::useShopPaymentTypes(shop->till.config);
        shop->till.config.sale.setCheckDiscount({true, "10"});
        PaymentActivityState state(shop->till.context, PaymentArgs{buildSaleMap(shop->till.config, "")});
        state.selectPayType("1");
        shop->till.navigator.answers.append(ScreenResult(QVariant(QString("100.00"))));
        state.editPaymentSum("1");

        QCoro::waitFor(state.submit());

        const QJsonArray payments = sentQuery(shop->till.network, "rro/sale").value("payments").toArray();
        QCOMPARE(payments.size(), 1);
        QCOMPARE(payments[0]["value"].toString(), "78.27");
        QCOMPARE(payments[0]["provided"].toString(), "100.00");
        QCOMPARE(payments[0]["remains"].toString(), "21.73");
        QCOMPARE(state.sale().value("change"), "21.73");
    }

    // A clear "no" from the back office is said with its own reason; the entry is refused.
    void refusalIsShownAndJournaled() {
        auto state = cashSale();
        QVERIFY(state);
        shop->server.failNext("rro/sale", Failure{Kind::ErrorWithMessage});

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.dialogs.shown.size(), 1);
        QCOMPARE(shop->till.dialogs.shown[0].title, "Помилка передачі даних.");
        QCOMPARE(shop->till.dialogs.shown[0].message, "Тимчасова помилка сервера (перевірка)");
        QCOMPARE(journal->entries().size(), 1);
        QCOMPARE(journal->entries()[0].state, JournalEntry::State::Refused);
        QVERIFY(!shop->till.config.sale.isEmpty());
        QCOMPARE(salesOfToday(shop->till.api), 0);
    }

    // The check is issued but the connection drops, resent requests too: the sale is found among
    // the day's checks and completed; a second tap meanwhile sends nothing.
    void droppedAnswerIsFoundNotResent() {
        auto state = cashSale();
        QVERIFY(state);
        shop->server.failAlways("rro/sale", Failure{Kind::DropAfter});

        state->pay();
        state->pay();
        QVERIFY(QTest::qWaitFor([&] { return !state->loading(); }, 30000));

        QCOMPARE(salesOfToday(shop->till.api), 1);
        const RecordingNavigator::Step &last = shop->till.navigator.steps.last();
        QCOMPARE(last.id, ScreenId::Complete);
        const QList<JournalEntry> entries = journal->entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].state, JournalEntry::State::Issued);
        QCOMPARE(entries[0].guid, last.args.value<CompleteArgs>().check.guid);
        QVERIFY(shop->till.config.sale.isEmpty());
    }

    // Silence after sending: not found among the checks, so the sale may go again, once.
    void silenceThenNotFoundAllowsOneNewSubmission() {
        auto state = cashSale(1500);
        QVERIFY(state);
        shop->server.failAlways("rro/sale", Failure{Kind::Hang});

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.dialogs.shown.size(), 1);
        QCOMPARE(shop->till.dialogs.shown[0].title, "Чек не видано");
        QVERIFY(state->pendingEntry().isEmpty());
        QCOMPARE(state->payText(), "Сплатити " + state->sale().value("total"));

        shop->server.clearFailures();
        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        QCOMPARE(salesOfToday(shop->till.api), 1);
        QCOMPARE(journal->unresolved().size(), 0);
    }

    // The answer is lost and so is the lookup; the cashier goes back and opens the payment again:
    // the new screen offers the lookup of the same sale, never a second sending, and the lookup
    // completes it once the checks can be read.
    void lostSaleIsLookedUpFromANewScreen() {
        auto state = cashSale(1500);
        QVERIFY(state);
        shop->server.failAlways("rro/sale", Failure{Kind::DropAfter});
        shop->server.failAlways("check/get_checks", Failure{Kind::Hang});
        QCoro::waitFor(state->submit());
        QCOMPARE(shop->till.dialogs.shown.last().title, "Чек міг бути виданий");
        QCoro::waitFor(state->leave());
        QVERIFY(state->closed());
        shop->server.clearFailures();

        auto again = std::make_unique<PaymentActivityState>(quickContext ? *quickContext : shop->till.context,
                                                            PaymentArgs{buildSaleMap(shop->till.config, "")});
        again->selectPayType("1");
        QCOMPARE(again->payText(), "Перевірити чек");
        QCoro::waitFor(again->submit());

        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        QCOMPARE(salesOfToday(shop->till.api), 1);
        QCOMPARE(sentCount("rro/sale"), 1);
        QVERIFY(journal->unresolved().isEmpty());
    }

    // A server error right after sending says nothing final: the back office may still be issuing
    // the sale, so it stays to be looked up until the write's time limit has passed; only then is
    // "not found" the answer and the sale may go again.
    void unclearFailureIsNotFinalBeforeTheLimit() {
        auto state = cashSale(1500);
        QVERIFY(state);
        shop->server.failNext("rro/sale", Failure{Kind::HttpError});

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.dialogs.shown.last().title, "Чек міг бути виданий");
        QCOMPARE(state->payText(), "Перевірити чек");
        QCOMPARE(journal->unresolved().size(), 1);

        QTest::qWait(1600);
        QCoro::waitFor(state->submit());
        QCOMPARE(shop->till.dialogs.shown.last().title, "Чек не видано");
        QCOMPARE(sentCount("rro/sale"), 1);
        QCoro::waitFor(state->submit());
        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        QCOMPARE(salesOfToday(shop->till.api), 1);
    }

    // The answer is lost and so is the lookup: the entry stays "sending" and the screen offers only
    // the lookup; a restarted till settles it from the same folder, with exactly one check issued.
    void unresolvedSaleIsSettledAfterRestart() {
        auto state = cashSale(1500);
        QVERIFY(state);
        shop->server.failAlways("rro/sale", Failure{Kind::DropAfter});
        shop->server.failAlways("check/get_checks", Failure{Kind::Hang});

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.dialogs.shown.last().title, "Чек міг бути виданий");
        QVERIFY(!state->pendingEntry().isEmpty());
        QCOMPARE(state->payText(), "Перевірити чек");
        QCOMPARE(journal->unresolved().size(), 1);
        QVERIFY(shop->till.config.sale.isEmpty() == false);

        shop->server.clearFailures();
        state.reset();
        SaleJournal restarted(folder->path());
        shop->till.context.saleJournal = &restarted;
        shop->till.dialogs.shown.clear();
        auto dashboard = shop->till.dashboard(true);
        dashboard->start();
        QVERIFY(QTest::qWaitFor([&] { return !shop->till.dialogs.shown.isEmpty(); }, 20000));

        QCOMPARE(shop->till.dialogs.shown[0].title, "Чек видано");
        QCOMPARE(restarted.unresolved().size(), 0);
        QCOMPARE(restarted.entries()[0].state, JournalEntry::State::Issued);
        QCOMPARE(salesOfToday(shop->till.api), 1);
    }

private:
    int sentCount(const QString &operation) const {
        return int(shop->till.network.operations.count(operation));
    }

    // Signed in with the catalogue loaded, one piece of goods in the cart, cash chosen for it all;
    // requests given `timeoutMs` when asked.
    std::unique_ptr<PaymentActivityState> cashSale(int timeoutMs = 0) {
        if (!shop->signIn() || !(loaded = shop->openLoaded()))
            return nullptr;
        if (timeoutMs > 0) {
            Settings quick = shop->till.settings;
            quick.requestTimeoutMs = timeoutMs;
            quickApi = std::make_unique<ToviraAPI>(quick, &shop->till.network);
            quickApi->authKey = shop->till.api.authKey;
            quickContext = std::make_unique<AppContext>(
                AppContext{shop->till.config, *quickApi, shop->till.settings, &shop->till.preferences,
                           shop->till.connectivity, shop->till.urlLauncher, shop->till.navigator,
                           shop->till.dialogs, journal.get()});
        }
        AppContext &context = quickContext ? *quickContext : shop->till.context;
        for (const auto &[code, product] : shop->till.config.catalogue.products()) {
            const AddedProduct added = shop->till.config.sale.addProduct(product);
            if (!added.needsWeight && !added.needsExciseLabel &&
                shop->till.config.sale.cartSumWithDiscount() > 0)
                break;
            shop->till.config.sale.removeLine(code);
        }
        auto state =
            std::make_unique<PaymentActivityState>(context, PaymentArgs{buildSaleMap(shop->till.config, "")});
        state->selectPayType("1");
        return state->canPay() ? std::move(state) : nullptr;
    }

    std::unique_ptr<DashboardFixture> shop;
    std::unique_ptr<DashBoardActivityState> loaded;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SaleJournal> journal;
    std::unique_ptr<ToviraAPI> quickApi;
    std::unique_ptr<AppContext> quickContext;
};

TOVIRA_TEST_GUILESS_MAIN(TestSaleSubmission)
#include "tst_saleSubmission.moc"
