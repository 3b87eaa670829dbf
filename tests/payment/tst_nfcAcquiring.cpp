// The NFC card flows against the in-process local back office, the host side played by the channel's
// double: what is asked of the host, what each of its answers leads to, and that a paid card always
// gets exactly one check.
#include "fixtures/journalClock.h"
#include "fixtures/nfcShop.h"
#include "platform/terminalAppChannel.h"
#include "road/tillSecrets.h"
#include "support/testMain.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace tovira;
using namespace tovira::nfcTest;
using backoffice::Failure;

namespace {

const QString kPrivat = NfcAcquiring::privatModule;
const QString kMono = NfcAcquiring::monoModule;

QString tokenOf(const FakeTerminalAppChannel::Call &call) {
    return call.arguments.value("terminalToken").value_or(QString());
}

// A successful monobank payment as the TapXPhone app reports it.
QString monoIntent(const QString &intent, const QString &serverMessage = "Оплата успішна",
                   const QString &deviceId = "TAPX-1") {
    QJsonObject data{{"merchant_device_id", deviceId}};
    if (!intent.isNull())
        data.insert("intent_result", intent);
    if (!serverMessage.isNull())
        data.insert("server_message", serverMessage);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"result", true}, {"data", data}}).toJson());
}

QString resultMethodOf(const QString &module) {
    return module == kPrivat ? QString(terminalApp::terminalActivityResult)
                             : QString(terminalApp::paymentTapXPhoneResult);
}

} // namespace

class TestNfcAcquiring : public QObject {
    Q_OBJECT
private slots:
    void init() {
        console = std::make_unique<test::SecretWatch>();
        shop = std::make_unique<NfcShop>();
        channel = std::make_unique<FakeTerminalAppChannel>();
        nfc = std::make_unique<NfcAcquiring>(shop->till().context, *channel);
        handled = std::make_unique<QSignalSpy>(nfc.get(), &NfcAcquiring::hostCallHandled);
        QVERIFY(shop->ready(*nfc));
    }
    void cleanup() {
        // Whatever the apps answered, no token handed to them is logged, written down or shown.
        if (!QTest::currentTestFailed())
            test::verifyNoChannelTokenKept(*console, channel->calls, shop->folder.path(), shop->till());
        handled.reset();
        nfc.reset();
        channel.reset();
        shop.reset();
        console.reset();
    }

    // Paid by PrivatBank: the check is asked for with the terminal token, the payment screen gives
    // way to the completion screen and the cart is emptied.
    void privatSuccessFetchesTheCheckWithTheTerminalToken() {
        auto state = submittedCardSale(kPrivat);
        QVERIFY(state);

        QCOMPARE(channel->calls.size(), 1);
        QCOMPARE(channel->calls[0].method, "startTerminalApp");
        const QString token = tokenOf(channel->calls[0]);
        QVERIFY(token.size() >= 32);
        QVERIFY(!state->loading());
        QCOMPARE(shop->journal.unresolved().size(), 1);
        QCOMPARE(shop->journal.unresolved()[0].acquiringModule, kPrivat);

        QCOMPARE(shop->bankSays("paid", token), 200);
        QVERIFY(played({{"terminalActivityResult", "{\"result\":true}"}}));

        QCOMPARE(shop->lastQuery("nfc_privat_acquiring/check").value("invoiceId").toString(), token);
        QCOMPARE(shop->till().dialogs.shown.size(), 0);
        const RecordingNavigator::Step &last = shop->till().navigator.steps.last();
        QCOMPARE(last.move, RecordingNavigator::Move::Replace);
        QCOMPARE(last.id, ScreenId::Complete);
        const Check check = last.args.value<CompleteArgs>().check;
        QVERIFY(!check.guid.isEmpty());
        QVERIFY(shop->till().config.sale.isEmpty());
        const QList<JournalEntry> entries = shop->journal.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].state, JournalEntry::State::Issued);
        QCOMPARE(entries[0].guid, check.guid);
        QVERIFY(!nfc->inFlight());
    }

    // A device never bound: the TapXPhone app checks it first, the reported device is bound, and the
    // payment starts with the connection token of the binding.
    void firstMonobankPaymentBindsTheDeviceThenPays() {
        QVERIFY(!shop->till().preferences.getString("tapXPhoneDeviceId"));
        auto state = submittedCardSale(kMono);
        QVERIFY(state);

        QCOMPARE(channel->calls.size(), 1);
        QCOMPARE(channel->calls[0],
                 (FakeTerminalAppChannel::Call{"checkTapXPhoneApp", {{"connectionToken", std::nullopt}}}));
        QCOMPARE(shop->journal.entries().size(), 0); // no token yet

        QVERIFY(played(
            {{"checkTapXPhoneResult", "{\"result\":true,\"data\":{\"merchant_device_id\":\"TAPX-7\"}}"}}));

        QCOMPARE(shop->till().preferences.getString("tapXPhoneDeviceId"), "TAPX-7");
        QCOMPARE(shop->lastQuery("nfc_mono_acquiring/bind").value("merchant_device_id").toString(), "TAPX-7");
        QCOMPARE(channel->calls.size(), 2);
        QCOMPARE(channel->calls[1].method, "startTapXPhoneApp");
        const std::optional<QString> connection = channel->calls[1].arguments.value("connectionToken");
        QVERIFY(connection && !connection->isEmpty());
        const QString token = tokenOf(channel->calls[1]);

        QCOMPARE(shop->bankSays("paid", token), 200);
        QVERIFY(played({{"paymentTapXPhoneResult", monoIntent("INTENT-0")}}));

        QCOMPARE(shop->lastQuery("nfc_mono_acquiring/check").value("invoiceId").toString(), token);
        QCOMPARE(shop->completions().size(), 1);
        QVERIFY(shop->till().config.sale.isEmpty());
        QCOMPARE(shop->journal.entries()[0].state, JournalEntry::State::Issued);
        QCOMPARE(shop->till().dialogs.shown.size(), 0);
    }

    // "INTENT-910": the device the app names is bound and the payment starts again, with a new
    // payment token and the new connection token, for the same journal entry.
    void intent910BindsTheReportedDeviceAndPaysAgain() {
        shop->till().preferences.setString("tapXPhoneDeviceId", "TAPX-OLD");
        auto state = submittedCardSale(kMono);
        QVERIFY(state);
        QCOMPARE(channel->calls.size(), 1);
        QCOMPARE(channel->calls[0].arguments.value("connectionToken"), std::nullopt);
        const QString first = tokenOf(channel->calls[0]);

        QVERIFY(played(
            {{"paymentTapXPhoneResult", monoIntent("INTENT-910", "Пристрій не прив'язано", "TAPX-NEW")}}));

        QCOMPARE(shop->till().preferences.getString("tapXPhoneDeviceId"), "TAPX-NEW");
        QCOMPARE(channel->calls.size(), 2);
        QCOMPARE(channel->calls[1].method, "startTapXPhoneApp");
        const QString second = tokenOf(channel->calls[1]);
        QVERIFY(!second.isEmpty() && second != first);
        QVERIFY(!channel->calls[1].arguments.value("connectionToken").value_or(QString()).isEmpty());
        QCOMPARE(shop->till().dialogs.shown.size(), 0);
        QCOMPARE(shop->journal.unresolved().size(), 1);

        QCOMPARE(shop->bankSays("paid", second), 200);
        QVERIFY(played({{"paymentTapXPhoneResult", monoIntent("INTENT-0")}}));
        QCOMPARE(shop->completions().size(), 1);
        QCOMPARE(shop->journal.entries().size(), 1);
        QCOMPARE(shop->journal.entries()[0].state, JournalEntry::State::Issued);
    }

    // Every way the app's result says the card was not paid: the dialog of its row, the cart kept,
    // the journal entry refused (or left open when the result could not be read).
    void refusedPaymentsShowTheirDialog_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("entryOpen");

        const QString refused = "Оплата не пройшла";
        const QString tapX = "Перевірка tapXphone не пройшла";
        const QString noAnswer = "Не отримана відповіть при запиті термінала";
        QTest::newRow("PrivatBank false without error") << kPrivat << "{\"result\":false}"
                                                        << "Оллана не прийнята"
                                                        << "" << false;
        QTest::newRow("PrivatBank false with error")
            << kPrivat << "{\"result\":false,\"error\":\"Операцію скасовано\"}"
            << "Оллана не прийнята"
            << "Операцію скасовано" << false;
        QTest::newRow("PrivatBank not JSON") << kPrivat << "<html>збій</html>"
                                             << "Оллана не прийнята"
                                             << "Виникла помилка при оплаті" << true;
        QTest::newRow("PrivatBank argument not a text") << kPrivat << ""
                                                        << "Оллана не прийнята"
                                                        << "Виникла помилка при оплаті" << true;
        QTest::newRow("PrivatBank result as a text is not true") << kPrivat << "{\"result\":\"true\"}"
                                                                 << "Оллана не прийнята"
                                                                 << "" << false;
        QTest::newRow("unknown intent shown as it is")
            << kMono << monoIntent("INTENT-777") << refused << "INTENT-777" << false;
        QTest::newRow("INTENT-900 with the server's message")
            << kMono << monoIntent("INTENT-900", "Недостатньо коштів") << refused << "Недостатньо коштів"
            << false;
        QTest::newRow("INTENT-999 without a message")
            << kMono << monoIntent("INTENT-999", QString()) << refused << "" << false;
        QTest::newRow("INTENT-920") << kMono << monoIntent("INTENT-920", "Ліміт") << refused << "Ліміт"
                                    << false;
        QTest::newRow("INTENT-911") << kMono << monoIntent("INTENT-911") << refused
                                    << "Вимкніть режим розробника на вашому пристрої" << false;
        QTest::newRow("INTENT-904") << kMono << monoIntent("INTENT-904") << refused
                                    << "Помилка мережі. Перевірте чи підключений інтернет і спробуйте ще раз"
                                    << false;
        QTest::newRow("no intent: a space and the message")
            << kMono << monoIntent(QString(), "Застосунок закрито") << refused << " Застосунок закрито"
            << false;
        QTest::newRow("monobank false without error") << kMono << "{\"result\":false}" << tapX << "" << false;
        QTest::newRow("monobank true without data")
            << kMono << "{\"result\":true}" << tapX << noAnswer << true;
        QTest::newRow("monobank data not an object")
            << kMono << "{\"result\":true,\"data\":\"INTENT-0\"}" << tapX << noAnswer << true;
        QTest::newRow("monobank JSON that is not an object") << kMono << "[true]" << tapX << noAnswer << true;
    }

    void refusedPaymentsShowTheirDialog() {
        QFETCH(QString, module);
        QFETCH(QString, argument);
        shop->till().preferences.setString("tapXPhoneDeviceId", "TAPX-1");
        auto state = submittedCardSale(module);
        QVERIFY(state);
        QCOMPARE(channel->calls.size(), 1);

        QVERIFY(played({{resultMethodOf(module), argument}}));

        QCOMPARE(shop->till().dialogs.shown.size(), 1);
        QTEST(shop->till().dialogs.shown[0].title, "title");
        QTEST(shop->till().dialogs.shown[0].message, "message");
        QVERIFY(!shop->till().config.sale.isEmpty());
        QCOMPARE(shop->completions().size(), 0);
        const QList<JournalEntry> entries = shop->journal.entries();
        QCOMPARE(entries.size(), 1);
        QTEST(entries[0].state == JournalEntry::State::Sending, "entryOpen");
        QVERIFY(!nfc->inFlight());
        // A later word on the same payment finds nothing waiting for it.
        QVERIFY(played({{resultMethodOf(module), monoIntent("INTENT-0")}}));
        QCOMPARE(shop->completions().size(), 0);
    }

    // An unreadable result does not lose a card the bank did take: the back office is asked, and
    // its check completes the sale.
    void unreadableResultOfAPaidCardStillGetsItsCheck_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("argument");
        QTest::newRow("PrivatBank, not JSON") << kPrivat << "<html>збій</html>";
        QTest::newRow("monobank, no data") << kMono << "{\"result\":true}";
    }
    void unreadableResultOfAPaidCardStillGetsItsCheck() {
        QFETCH(QString, module);
        QFETCH(QString, argument);
        shop->till().preferences.setString("tapXPhoneDeviceId", "TAPX-1");
        auto state = submittedCardSale(module);
        QVERIFY(state);
        QCOMPARE(shop->bankSays("paid", tokenOf(channel->calls[0])), 200);

        QVERIFY(played({{resultMethodOf(module), argument}}));

        QCOMPARE(shop->till().dialogs.shown.size(), 0);
        QVERIFY(issuedOnce());
    }

    // The device check and its binding, each way it can fail.
    void deviceCheckFailures_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("bindRefused");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString tapX = "Перевірка tapXphone не пройшла";
        const QString noAnswer = "Не отримана відповіть при запиті термінала";
        QTest::newRow("not JSON") << "oops" << false << tapX << noAnswer;
        QTest::newRow("argument not a text") << "" << false << tapX << noAnswer;
        QTest::newRow("true without data") << "{\"result\":true}" << false << tapX << noAnswer;
        QTest::newRow("true without a device id")
            << "{\"result\":true,\"data\":{}}" << false << tapX << noAnswer;
        QTest::newRow("false without error") << "{\"result\":false}" << false << tapX << "";
        QTest::newRow("false with error") << "{\"result\":false,\"error\":\"Застосунок не встановлено\"}"
                                          << false << tapX << "Застосунок не встановлено";
        QTest::newRow("bind refused") << "{\"result\":true,\"data\":{\"merchant_device_id\":\"TAPX-9\"}}"
                                      << true << "Помилка передачі даних bind."
                                      << "api: Тимчасова помилка сервера (перевірка)";
    }

    void deviceCheckFailures() {
        QFETCH(QString, argument);
        QFETCH(bool, bindRefused);
        if (bindRefused)
            shop->shop.server.failNext("nfc_mono_acquiring/bind", Failure{Failure::Kind::ErrorWithMessage});
        auto state = submittedCardSale(kMono);
        QVERIFY(state);

        QVERIFY(played({{"checkTapXPhoneResult", argument}}));

        QCOMPARE(shop->till().dialogs.shown.size(), 1);
        QTEST(shop->till().dialogs.shown[0].title, "title");
        QTEST(shop->till().dialogs.shown[0].message, "message");
        QCOMPARE(channel->calls.size(), 1);
        QVERIFY(!shop->till().preferences.getString("tapXPhoneDeviceId"));
        QCOMPARE(shop->journal.entries().size(), 0);
        QVERIFY(!nfc->inFlight());
    }

    // Before the app runs: no network, no token, a host that refuses the call.
    void startFailures_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("entries");
        for (const QString &module : {kPrivat, kMono}) {
            const QByteArray name = module.toUtf8();
            QTest::newRow(name + ", no network") << module << "network"
                                                 << "Помилка мережі"
                                                 << "" << 0;
            QTest::newRow(name + ", no token") << module << "token"
                                               << "Помилка запита"
                                               << "При формуванні запиту до терміналу виникла помилка" << 0;
            QTest::newRow(name + ", host refuses") << module << "channel"
                                                   << "Помилка платформи"
                                                   << "Сервіс еквайрингу не запущено" << 1;
        }
    }

    void startFailures() {
        QFETCH(QString, module);
        QFETCH(QString, failure);
        shop->till().preferences.setString("tapXPhoneDeviceId", "TAPX-1");
        auto state = shop->cardSale(module);
        QVERIFY(state);
        SwitchableConnectivity &connectivity = shop->till().connectivity;
        connectivity.asked = 0;
        if (failure == u"network") // up for the payment screen, down when the flow asks
            connectivity.up = [&connectivity] { return connectivity.asked <= 1; };
        if (failure == u"token")
            shop->shop.server.failNext(module + "/sale", Failure{Failure::Kind::ErrorWithMessage});
        if (failure == u"channel")
            channel->failure = "Сервіс еквайрингу не запущено";

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till().dialogs.shown.size(), 1);
        QTEST(shop->till().dialogs.shown[0].title, "title");
        QTEST(shop->till().dialogs.shown[0].message, "message");
        QVERIFY(!state->loading());
        QVERIFY(!nfc->inFlight());
        QTEST(int(shop->journal.entries().size()), "entries");
        for (const JournalEntry &entry : shop->journal.entries())
            QCOMPARE(entry.state, JournalEntry::State::Refused);
        QVERIFY(!shop->till().config.sale.isEmpty());
    }

    // The cashier leaves the payment screen while the app runs; the card is paid later. The check is
    // still fetched and recorded, once: the completion screen opens while the sale is still the one
    // paid, a notice with the check's number once a new sale has started.
    void resultAfterThePaymentScreenWasLeft_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("newSale");
        QTest::newRow("PrivatBank, same sale") << kPrivat << false;
        QTest::newRow("monobank, same sale") << kMono << false;
        QTest::newRow("PrivatBank, new sale started") << kPrivat << true;
        QTest::newRow("monobank, new sale started") << kMono << true;
    }

    void resultAfterThePaymentScreenWasLeft() {
        QFETCH(QString, module);
        QFETCH(bool, newSale);
        shop->till().preferences.setString("tapXPhoneDeviceId", "TAPX-1");
        auto state = submittedCardSale(module);
        QVERIFY(state);
        const QString token = tokenOf(channel->calls[0]);
        state->back();
        state.reset();
        if (newSale) {
            shop->till().config.clearCart();
            shop->fillCart();
        }
        const int stepsBefore = int(shop->till().navigator.steps.size());

        QCOMPARE(shop->bankSays("paid", token), 200);
        // The host says it twice: still one check.
        const QString paid = module == kPrivat ? "{\"result\":true}" : monoIntent("INTENT-0");
        QVERIFY(played({{resultMethodOf(module), paid}, {resultMethodOf(module), paid}}));

        const QList<JournalEntry> entries = shop->journal.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].state, JournalEntry::State::Issued);
        QCOMPARE(int(std::count(shop->till().network.operations.begin(),
                                shop->till().network.operations.end(), module + "/check")),
                 1);
        if (newSale) {
            QCOMPARE(shop->till().navigator.steps.size(), stepsBefore);
            QCOMPARE(shop->till().dialogs.shown.size(), 1);
            QCOMPARE(shop->till().dialogs.shown[0].title, "Чек видано");
            QVERIFY(shop->till().dialogs.shown[0].message.contains(entries[0].fiscalNumber));
            QVERIFY(!shop->till().config.sale.isEmpty());
        } else {
            const RecordingNavigator::Step &last = shop->till().navigator.steps.last();
            QCOMPARE(last.move, RecordingNavigator::Move::Push);
            QCOMPARE(last.id, ScreenId::Complete);
            QCOMPARE(last.args.value<CompleteArgs>().check.guid, entries[0].guid);
            QCOMPARE(shop->completions().size(), 1);
            QCOMPARE(shop->till().dialogs.shown.size(), 0);
            QVERIFY(shop->till().config.sale.isEmpty());
        }
    }

    // Calls no payment waits for are dropped, never applied to the payment in flight.
    void callsNoPaymentWaitsForAreDropped_data() {
        QTest::addColumn<QString>("inFlight"); // "" for none
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("argument");
        QTest::newRow("nothing in flight") << ""
                                           << "terminalActivityResult"
                                           << "{\"result\":true}";
        QTest::newRow("PrivatBank's result while monobank pays") << kMono << "terminalActivityResult"
                                                                 << "{\"result\":true}";
        QTest::newRow("monobank's result while PrivatBank pays")
            << kPrivat << "paymentTapXPhoneResult" << monoIntent("INTENT-0");
        QTest::newRow("device check while PrivatBank pays")
            << kPrivat << "checkTapXPhoneResult"
            << "{\"result\":true,\"data\":{\"merchant_device_id\":\"X\"}}";
        QTest::newRow("unknown method") << kPrivat << "somethingElse"
                                        << "{\"result\":true}";
    }

    void callsNoPaymentWaitsForAreDropped() {
        QFETCH(QString, inFlight);
        QFETCH(QString, method);
        QFETCH(QString, argument);
        shop->till().preferences.setString("tapXPhoneDeviceId", "TAPX-1");
        std::unique_ptr<PaymentActivityState> state;
        if (!inFlight.isEmpty()) {
            state = shop->cardSale(inFlight);
            QVERIFY(state);
            QCoro::waitFor(state->submit());
            QCOMPARE(shop->bankSays("paid", tokenOf(channel->calls[0])), 200);
        }
        const QStringList sent = shop->till().network.operations;

        QVERIFY(played({{method, argument}}));

        QCOMPARE(shop->till().network.operations, sent);
        QCOMPARE(shop->till().dialogs.shown.size(), 0);
        QCOMPARE(shop->completions().size(), 0);
        QCOMPARE(nfc->inFlight(), !inFlight.isEmpty());
        if (inFlight.isEmpty())
            return;
        // The payment in flight still completes on its own result.
        const QString paid = inFlight == kPrivat ? "{\"result\":true}" : monoIntent("INTENT-0");
        QVERIFY(played({{resultMethodOf(inFlight), paid}}));
        QCOMPARE(shop->completions().size(), 1);
    }

    // The card is paid but the check cannot be fetched: the cashier is told, and the next press of
    // the pay button asks for that check again rather than taking the card a second time.
    void checkNotObtainedIsAskedForAgainNotPaidTwice() {
        auto state = submittedCardSale(kPrivat);
        QVERIFY(state);
        QCOMPARE(shop->bankSays("paid", tokenOf(channel->calls[0])), 200);
        shop->shop.server.failNext("nfc_privat_acquiring/check", Failure{Failure::Kind::ErrorWithMessage});

        QVERIFY(played({{"terminalActivityResult", "{\"result\":true}"}}));

        QCOMPARE(shop->till().dialogs.shown.size(), 1);
        QCOMPARE(shop->till().dialogs.shown[0].title, "Помилка передачі даних.");
        QCOMPARE(shop->till().dialogs.shown[0].message, "api: Тимчасова помилка сервера (перевірка)");
        QCOMPARE(shop->completions().size(), 0);
        QCOMPARE(shop->journal.unresolved().size(), 1);

        QCoro::waitFor(state->submit());

        QCOMPARE(channel->calls.size(), 1);
        QVERIFY(issuedOnce());
    }

    // The check could not be fetched; the app's next word asks for it again, and once the cart holds
    // another sale the pay button starts that sale's own payment.
    void checkOwedIsAskedForOnTheAppsNextWordNotForANewSale() {
        auto state = submittedCardSale(kPrivat);
        QVERIFY(state);
        shop->shop.server.failNext("nfc_privat_acquiring/check", Failure{Failure::Kind::ErrorWithMessage});
        QVERIFY(played({{"terminalActivityResult", "{\"result\":true}"}}));
        QCOMPARE(shop->till().dialogs.shown.size(), 1);

        QCOMPARE(shop->bankSays("paid", tokenOf(channel->calls[0])), 200);
        QVERIFY(played({{"terminalActivityResult", "{\"result\":true}"}}));
        QVERIFY(issuedOnce());

        // A check owed for a sale the cashier has since replaced holds up no new payment.
        auto next = submittedCardSale(kPrivat);
        QVERIFY(next);
        shop->shop.server.failNext("nfc_privat_acquiring/check", Failure{Failure::Kind::ErrorWithMessage});
        QVERIFY(played({{"terminalActivityResult", "{\"result\":true}"}}));
        shop->till().config.clearCart();
        auto third = submittedCardSale(kPrivat);
        QVERIFY(third);
        QCOMPARE(channel->calls.size(), 3);
        QCOMPARE(channel->calls[2].method, "startTerminalApp");
        QVERIFY(tokenOf(channel->calls[2]) != tokenOf(channel->calls[1]));
    }

    // The till stopped while the app ran: at a start right after, the sale may still be issued and
    // stays open; at a start once the back office's time for it has passed, the sale, not found
    // among the day's checks, is not simply offered again, since the card may have been paid.
    void cardSaleLeftOpenAtRestartWarnsOfTheCard() {
        auto state = submittedCardSale(kPrivat);
        QVERIFY(state);
        QCOMPARE(shop->journal.unresolved().size(), 1);
        state.reset();
        nfc.reset();
        // The stopped till's flows went with it: the dashboard's user load reaches no flow.
        shop->modules = AcquiringModules();
        shop->till().dialogs.shown.clear();

        auto dashboard = shop->till().dashboard(true);
        dashboard->start();
        QVERIFY(QTest::qWaitFor([&] { return !shop->till().dialogs.shown.isEmpty(); }, 20000));
        QCOMPARE(shop->till().dialogs.shown[0].title, "Чек міг бути виданий");
        QCOMPARE(shop->journal.unresolved().size(), 1);

        QVERIFY(backdateSending(shop->journal, 3600));
        shop->till().dialogs.shown.clear();
        auto later = shop->till().dashboard(true);
        later->start();
        QVERIFY(QTest::qWaitFor([&] { return !shop->till().dialogs.shown.isEmpty(); }, 20000));

        QCOMPARE(shop->till().dialogs.shown[0].title, "Чек не видано");
        QVERIFY2(shop->till().dialogs.shown[0].message.contains("перевірте в застосунку банку"),
                 qPrintable(shop->till().dialogs.shown[0].message));
        QCOMPARE(shop->journal.unresolved().size(), 0);
    }

    // An app replaced by the next sale's still speaks: its word reaches its own invoice's card
    // request only, never the payment in flight.
    void lateWordOfAReplacedAppTouchesOnlyItsInvoice_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("firstRequest"); // the replaced request's state afterwards
        QTest::newRow("not paid") << "{\"result\":false,\"error\":\"Відхилено\"}"
                                  << int(CardAttempt::State::Declined);
        QTest::newRow("paid") << "{\"result\":true}" << int(CardAttempt::State::Unanswered);
    }
    void lateWordOfAReplacedAppTouchesOnlyItsInvoice() {
        QFETCH(QString, word);
        QFETCH(int, firstRequest);
        QVERIFY(submittedCardSale(kPrivat));
        const QString replaced = channel->lastInvoice();
        shop->till().config.clearCart();
        QVERIFY(submittedCardSale(kPrivat));
        QCOMPARE(channel->calls.size(), 2);
        const QString current = channel->lastInvoice();
        QVERIFY(!replaced.isEmpty() && replaced != current);

        QVERIFY(playedFor(replaced, "terminalActivityResult", word));

        QVERIFY(nfc->inFlight());
        QCOMPARE(shop->till().dialogs.shown.size(), 0);
        QCOMPARE(shop->completions().size(), 0);
        const std::optional<CardAttempt> first = attemptOf(replaced);
        QVERIFY(first);
        QCOMPARE(int(first->state), firstRequest);
        QCOMPARE(int(attemptOf(current)->state), int(CardAttempt::State::Requested));
        // The payment in flight ends on its own word.
        QCOMPARE(shop->bankSays("paid", tokenOf(channel->calls[1])), 200);
        QVERIFY(playedFor(current, "terminalActivityResult", "{\"result\":true}"));
        QCOMPARE(shop->completions().size(), 1);
        QVERIFY(attemptOf(current)->state == CardAttempt::State::Approved);
    }

    // The host's reply to the app's start never came: the app may be taking the card, so the card
    // request stays open and the app's word, when it comes, still completes the sale.
    void startWhoseReplyIsLostLeavesThePaymentOpen() {
        channel->repliesLost = true;
        auto state = submittedCardSale(kPrivat);
        QVERIFY(state);
        const QString invoice = channel->lastInvoice();

        QCOMPARE(shop->till().dialogs.shown.size(), 1);
        QCOMPARE(shop->till().dialogs.shown[0].title, "Застосунок оплати не відповів");
        QVERIFY(nfc->inFlight());
        QCOMPARE(int(attemptOf(invoice)->state), int(CardAttempt::State::Unanswered));
        QCOMPARE(shop->journal.unresolved().size(), 1);

        QCOMPARE(shop->bankSays("paid", tokenOf(channel->calls[0])), 200);
        QVERIFY(played({{"terminalActivityResult", "{\"result\":true}"}}));
        QVERIFY(issuedOnce());
        QCOMPARE(channel->calls.size(), 1);
    }

    // A word that names no payment the till knows is logged; when it may mean a paid card it is
    // kept on the list of payments to settle.
    void wordNamingNoKnownInvoiceIsKeptWhenItMayMeanMoney_data() {
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("kept");
        QTest::newRow("paid, no invoice") << ""
                                          << "{\"result\":true}" << true;
        QTest::newRow("paid, unknown invoice") << "0badc0de"
                                               << "{\"result\":true}" << true;
        QTest::newRow("unreadable, no invoice") << ""
                                                << "<html>" << true;
        QTest::newRow("not paid, no invoice") << ""
                                              << "{\"result\":false}" << false;
    }
    void wordNamingNoKnownInvoiceIsKeptWhenItMayMeanMoney() {
        QFETCH(QString, invoice);
        QFETCH(QString, word);
        QFETCH(bool, kept);
        QVERIFY(playedFor(invoice, "terminalActivityResult", word));
        QCOMPARE(shop->till().dialogs.shown.size(), 0);
        const QList<CardAttempt> open = shop->cards.open();
        QCOMPARE(open.size(), kept ? 1 : 0);
        if (!kept)
            return;
        QCOMPARE(open[0].module, kPrivat);
        QCOMPARE(open[0].reference, invoice);
        QVERIFY2(open[0].note.contains("terminalActivityResult"), qPrintable(open[0].note));
    }

private:
    bool playedFor(const QString &invoice, const QString &method, const QString &argument) {
        const qsizetype before = handled->size();
        channel->playHostCall(method, argument, invoice);
        return QTest::qWaitFor([&] { return handled->size() > before; }, 20000);
    }
    std::optional<CardAttempt> attemptOf(const QString &invoice) const {
        for (const CardAttempt &attempt : shop->cards.attempts())
            if (attempt.reference == invoice)
                return attempt;
        return std::nullopt;
    }

    // Plays calls from the host and waits until each has been handled to its end.
    bool played(const QList<std::pair<QString, QString>> &calls) {
        for (const auto &[method, argument] : calls) {
            const qsizetype before = handled->size();
            channel->playHostCall(method, argument);
            if (!QTest::qWaitFor([&] { return handled->size() > before; }, 20000))
                return false;
        }
        return true;
    }

    // The module's card sale, submitted: the host has been asked to take the card.
    std::unique_ptr<PaymentActivityState> submittedCardSale(const QString &module) {
        auto state = shop->cardSale(module);
        if (state)
            QCoro::waitFor(state->submit());
        return state;
    }
    // Exactly one check came of the sale and its journal entry ended issued.
    bool issuedOnce() const {
        const QList<JournalEntry> entries = shop->journal.entries();
        return shop->completions().size() == 1 && entries.size() == 1 &&
               entries[0].state == JournalEntry::State::Issued;
    }

    std::unique_ptr<test::SecretWatch> console;
    std::unique_ptr<NfcShop> shop;
    std::unique_ptr<FakeTerminalAppChannel> channel;
    std::unique_ptr<NfcAcquiring> nfc;
    std::unique_ptr<QSignalSpy> handled;
};

TOVIRA_TEST_GUILESS_MAIN(TestNfcAcquiring)
#include "tst_nfcAcquiring.moc"
