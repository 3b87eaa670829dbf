// The whole road of an NFC card sale: the payment screen, the till's local-socket channel, the
// acquiring apps' host simulator as a child process and the local back office over real HTTP.
#include "channel/acquiringHostProcess.h"
#include "fixtures/nfcShop.h"
#include "platform/terminalAppChannel.h"
#include "road/tillSecrets.h"
#include "support/testMain.h"

#include <algorithm>

using namespace tovira;
using namespace tovira::nfcTest;

namespace {

// Hands every call on to the till's channel and keeps it: the tokens the host was given.
class KeptCallsChannel final : public TerminalAppChannel {
public:
    explicit KeptCallsChannel(TerminalAppChannel &channel)
        : m_channel(channel) {
        connect(&channel, &TerminalAppChannel::hostCalled, this, &TerminalAppChannel::hostCalled);
    }
    QCoro::Task<ChannelResult> invokeMethod(QString method, ChannelArguments arguments) override {
        calls.append({method, arguments});
        co_return co_await m_channel.invokeMethod(std::move(method), std::move(arguments));
    }

    QList<FakeTerminalAppChannel::Call> calls;

private:
    TerminalAppChannel &m_channel;
};

bool handedConnectionToken(const QList<FakeTerminalAppChannel::Call> &calls) {
    return std::any_of(calls.cbegin(), calls.cend(), [](const FakeTerminalAppChannel::Call &call) {
        return !call.arguments.value("connectionToken").value_or(QString()).isEmpty();
    });
}

} // namespace

class TestNfcRoad : public QObject {
    Q_OBJECT
private slots:
    // One sale of each module, a monobank device not yet bound, ends on the completion screen with
    // the check the back office issued, recorded in the journal.
    void saleEndsOnTheCompletionScreen_data() {
        QTest::addColumn<QString>("module");
        QTest::newRow("PrivatBank") << QString(NfcAcquiring::privatModule);
        QTest::newRow("monobank, device not bound") << QString(NfcAcquiring::monoModule);
    }

    void saleEndsOnTheCompletionScreen() {
        QFETCH(QString, module);
        test::SecretWatch console;
        NfcShop shop;
        test::AcquiringHostProcess host(shop.shop.server.baseUrl());
        QVERIFY(host.started());
        LocalSocketTerminalAppChannel socketChannel(host.name());
        KeptCallsChannel channel(socketChannel);
        NfcAcquiring nfc(shop.till().context, channel);
        QVERIFY(shop.ready(nfc));
        auto state = shop.cardSale(module);
        QVERIFY(state);

        QCoro::waitFor(state->submit());
        QVERIFY(QTest::qWaitFor([&] { return !shop.completions().isEmpty(); }, 30000));

        const CompleteArgs completed = shop.completions().first();
        QVERIFY(!completed.check.guid.isEmpty());
        QVERIFY(!completed.check.ordertaxnum.isEmpty());
        QCOMPARE(shop.till().navigator.steps.last().move, RecordingNavigator::Move::Replace);
        QCOMPARE(shop.till().dialogs.shown.size(), 0);
        QVERIFY(shop.till().config.sale.isEmpty());
        const QList<JournalEntry> entries = shop.journal.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].state, JournalEntry::State::Issued);
        QCOMPARE(entries[0].guid, completed.check.guid);
        QCOMPARE(entries[0].acquiringModule, module);
        // Binding the device brought a connection token, which the host was given and nothing kept.
        QCOMPARE(handedConnectionToken(channel.calls), module == NfcAcquiring::monoModule);
        if (module == NfcAcquiring::monoModule)
            QCOMPARE(shop.till().preferences.getString("tapXPhoneDeviceId"), "TAPX-DEMO-0001");
        test::verifyNoSecretLogged(console, shop.till());
        test::verifyNoChannelTokenKept(console, channel.calls, shop.folder.path(), shop.till());
    }

    // With no host running, pressing pay says at once that the acquiring host is not running.
    void payWithoutTheHostSaysItIsNotRunning() {
        NfcShop shop;
        LocalSocketTerminalAppChannel channel(test::uniqueSocketName("nfc-absent"));
        NfcAcquiring nfc(shop.till().context, channel);
        QVERIFY(shop.ready(nfc));
        auto state = shop.cardSale(NfcAcquiring::privatModule);
        QVERIFY(state);

        QCoro::waitFor(state->submit());

        QCOMPARE(shop.till().dialogs.shown.size(), 1);
        QCOMPARE(shop.till().dialogs.shown[0].title, "Помилка платформи");
        QVERIFY2(shop.till().dialogs.shown[0].message.startsWith("Сервіс еквайрингу не запущено"),
                 qPrintable(shop.till().dialogs.shown[0].message));
        QVERIFY(!state->loading());
        QVERIFY(!shop.till().config.sale.isEmpty());
        QCOMPARE(shop.journal.entries()[0].state, JournalEntry::State::Refused);
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestNfcRoad)
#include "tst_nfcRoad.moc"
