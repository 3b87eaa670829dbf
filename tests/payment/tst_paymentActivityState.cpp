/*
 * Checks how a payment screen's state divides a sale between payment types and what it does when
 * the sale is submitted. Tests script taps and keypad amounts as short text steps, run them
 * through the state, then compare its rows, button text and built sale map with expected strings.
 * Submitting is checked through recorded dialogs, navigation steps and acquiring calls. The app
 * fixture is rebuilt before each test and data row, while the journal and the recording flows live
 * as long as the test object.
 */
#include "common/saleSeams.h"
#include "fixtures/appFixture.h"
#include "fixtures/paymentTypes.h"
#include "payment/paymentActivityState.h"
#include "sales/saleJournal.h"
#include "support/testMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;
using namespace tovira::paymentTest;

namespace {

// Exactly six keys, with the subtotal equal to the total as there is no discount.
// buildSaleSetsEveryAddedKey skips these six by position, so a key added here must be counted
// there too.
SaleMap saleOf(const QString &total) {
    return SaleMap{{"subtotal", total}, {"discount", "0.0"}, {"total", total},
                   {"products", "[]"},  {"comment", ""},     {"client_id", ""}};
}

// "pick K" taps the card of type K; "type K AMOUNT" types the amount of K's row on the keypad.
void play(AppFixture &app, PaymentActivityState &state, const QStringList &steps) {
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        if (words[0] == u"pick") {
            state.selectPayType(words[1]);
        } else {
            // The answer is queued before the edit, because editPaymentSum opens the keypad
            // through the navigator and takes the waiting result. The amount stays the text of the
            // step: "type 2 320" shows as 320 in the row, while an amount filled in by a pick
            // shows as 320.00.
            app.navigator.answers.append(ScreenResult(QVariant(words[2])));
            state.editPaymentSum(words[1]);
        }
    }
}

// "pay_code:value:provided:remains" of every payment entry sent.
QStringList paymentEntries(const SaleMap &sale) {
    // A field that is absent or not a JSON string reads as empty, which is why a card entry ends
    // in two bare colons, as in "2:250.00::". Text that is no JSON array gives the same empty list
    // as "[]".
    QStringList entries;
    for (const QJsonValue entry : QJsonDocument::fromJson(sale.value("payments").toUtf8()).array())
        entries.append(QStringList{entry["pay_code"].toString(), entry["value"].toString(),
                                   entry["provided"].toString(), entry["remains"].toString()}
                           .join(u':'));
    return entries;
}

// "pay_code=fiscal" of every payment entry sent.
QStringList fiscalFlags(const SaleMap &sale) {
    // The flag is read as a string, so an entry that sent it as a JSON number or boolean would
    // show nothing after the equals sign.
    QStringList flags;
    for (const QJsonValue entry : QJsonDocument::fromJson(sale.value("payments").toUtf8()).array())
        flags.append(entry["pay_code"].toString() + u'=' + entry["fiscal"].toString());
    return flags;
}

// "key=amount" of every row, with "+change" when the row shows one.
QStringList rowTexts(const PaymentActivityState &state) {
    QStringList texts;
    for (const QVariant &row : state.rows()) {
        const QVariantMap map = row.toMap();
        // The change text is appended as the row displays it, label and line break included: 500
        // in cash for 320.00 gives "1=500+Решта \n180.00".
        QString text = map["key"].toString() + u'=' + map["amount"].toString();
        if (!map["change"].toString().isEmpty())
            text += u'+' + map["change"].toString();
        texts.append(text);
    }
    return texts;
}

} // namespace

class TestPaymentActivityState : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row. A new fixture has a new
    // context, so the journal and flows must be attached again. Only the recorded calls are
    // cleared; an answer set on the flows stays, so a test that reaches a flow sets its own.
    void init() {
        app = std::make_unique<AppFixture>();
        useShopPaymentTypes(app->config);
        app->context.saleJournal = &journal;
        app->context.acquiring = &flows;
        flows.calls.clear();
    }

    void splits_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("payText");
        QTest::addColumn<bool>("canPay");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("module");

        QTest::newRow("nothing to pay")
            << "0" << QStringList{} << QStringList{} << "Сплатити 0.00" << true << QStringList{} << "";
        // The entry's value is what the sale takes, not what was handed over: 500 provided less
        // 180 change is 320. Cash is type 1 in the steps and rows but goes out with pay_code 0.
        QTest::newRow("cash with change")
            << "320.00" << QStringList{"pick 1", "type 1 500"} << QStringList{"1=500+Решта \n180.00"}
            << "Сплатити 320.00" << true << QStringList{"0:320.00:500.00:180.00"} << "";
        // 100 + 250 is 30 over the total. The excess comes off the cash alone, so cash counts for
        // 70.00 and the card keeps its full 250.00.
        QTest::newRow("cash and card, change kept in cash")
            << "320.00" << QStringList{"pick 1", "type 1 100", "pick 2", "type 2 250"}
            << QStringList{"1=100+Решта \n30.00", "2=250"} << "Сплатити 320.00" << true
            << QStringList{"0:70.00:100.00:30.00", "2:250.00::"} << "";
        // With no cash row there is nothing to give change from, so 80 too much on the card blocks
        // payment. The entry still carries the 400.00 as typed.
        QTest::newRow("an overpaid card is no change")
            << "320.00" << QStringList{"pick 2", "type 2 400"} << QStringList{"2=400"} << "До сплати 320.00"
            << false << QStringList{"2:400.00::"} << "";
        // The first pick takes the whole 320.00, so the second is offered 0.00. A zero row stays
        // on screen but sends no entry. Rows come in key order, not in the order of the taps.
        QTest::newRow("card for all, then cash")
            << "320.00" << QStringList{"pick 2", "pick 1"} << QStringList{"1=0.00", "2=320.00"}
            << "Сплатити 320.00" << true << QStringList{"2:320.00::"} << "";
        // The card covers everything, so the change would equal the whole 100 in cash. The cash
        // drops to 0.00 instead, with neither change nor an entry.
        QTest::newRow("cash made needless by the card")
            << "320.00" << QStringList{"pick 1", "type 1 100", "pick 2", "type 2 320"}
            << QStringList{"1=0.00", "2=320"} << "Сплатити 320.00" << true << QStringList{"2:320.00::"} << "";
        // Type 3 is picked last yet listed first, so the module follows the order of picking and
        // not the order of the rows.
        QTest::newRow("two acquiring modules: the later decides")
            << "320.00" << QStringList{"pick 4", "type 4 100", "pick 3"} << QStringList{"3=220.00", "4=100"}
            << "Сплатити 320.00" << true << QStringList{"3:220.00::", "4:100.00::"} << "nfc_privat_acquiring";
        // 320.30 - 100.10 must come out as exactly 220.20, with cash change of exactly 0.00. None
        // of these amounts has an exact binary fraction.
        QTest::newRow("cents that doubles would miss")
            << "320.30" << QStringList{"pick 1", "type 1 100.10", "pick 2"}
            << QStringList{"1=100.10", "2=220.20"} << "Сплатити 320.30" << true
            << QStringList{"0:100.10:100.10:0.00", "2:220.20::"} << "";
        // 200 + 150 is 30 over. The certificate stays whole and the cash shrinks to 120.00, just
        // as it does beside a card.
        QTest::newRow("a certificate and cash")
            << "320.00" << QStringList{"pick 6", "type 6 200", "pick 1", "type 1 150"}
            << QStringList{"1=150+Решта \n30.00", "6=200"} << "Сплатити 320.00" << true
            << QStringList{"0:120.00:150.00:30.00", "6:200.00::"} << "";
        QTest::newRow("three-way split")
            << "320.00" << QStringList{"pick 1", "type 1 50", "pick 2", "type 2 100", "pick 5"}
            << QStringList{"1=50", "2=100", "5=170.00"} << "Сплатити 320.00" << true
            << QStringList{"0:50.00:50.00:0.00", "2:100.00::", "5:170.00::"} << "nfc_mono_acquiring";
    }

    void splits() {
        QFETCH(QString, total);
        QFETCH(QStringList, steps);
        PaymentActivityState state(app->context, PaymentArgs{saleOf(total)});

        play(*app, state, steps);
        // The payments and the other added keys are written into the sale map by this call, so it
        // has to come before sale() is read.
        state.buildSale();

        QTEST(rowTexts(state), "rows");
        QTEST(state.payText(), "payText");
        QTEST(state.canPay(), "canPay");
        QTEST(paymentEntries(state.sale()), "payments");
        // paymentEntries gives an empty list for malformed text as well, so the raw value is
        // compared to prove that a real empty array was written.
        if (paymentEntries(state.sale()).isEmpty())
            QCOMPARE(state.sale().value("payments"), "[]");
        QTEST(state.saleModule(), "module");
        QCOMPARE(state.isEmpty(), state.rows().isEmpty());
        // The sums hold nothing of a dropped cash amount.
        QCOMPARE(state.toPaySum(), state.paidSum() - state.changeSum());
    }

    // Each entry says whether its payment type is fiscal, as the user record lists it: a gift
    // certificate is not, cash and cards are.
    void entriesCarryTheirTypesFiscalFlag_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("flags");
        QTest::newRow("certificate for all") << QStringList{"pick 6"} << QStringList{"6=0"};
        // The card is filled with the remaining 200.00, so all three types get an entry. Flags
        // follow the order of the entries, which puts the certificate last although it was picked
        // second.
        QTest::newRow("cash, certificate, card")
            << QStringList{"pick 1", "type 1 20", "pick 6", "type 6 100", "pick 2"}
            << QStringList{"0=1", "2=1", "6=0"};
        QTest::newRow("certificate and an acquiring card")
            << QStringList{"pick 6", "type 6 100", "pick 4"} << QStringList{"4=1", "6=0"};
    }

    void entriesCarryTheirTypesFiscalFlag() {
        QFETCH(QStringList, steps);
        PaymentActivityState state(app->context, PaymentArgs{saleOf("320.00")});
        play(*app, state, steps);
        // Proves that the steps cover the whole total before the flags are compared.
        QVERIFY(state.canPay());

        state.buildSale();

        QTEST(fiscalFlags(state.sale()), "flags");
    }

    // A card of an acquiring module goes to its flow with the built sale map; the flow's check
    // completes the sale.
    void acquiringSaleGoesToItsFlow() {
        PaymentActivityState state(app->context, PaymentArgs{saleOf("320.00")});
        play(*app, state, {"pick 1", "type 1 100", "pick 5"});
        Check issued;
        issued.guid = "g-card";
        // Set before submit, which receives this check as the flow's result and passes it on to
        // the completion screen.
        flows.answer = issued;

        QCoro::waitFor(state.submit());

        QCOMPARE(flows.calls.size(), 1);
        QCOMPARE(flows.calls[0].first, "nfc_mono_acquiring");
        // The test never calls buildSale itself, so these entries show that submit builds the map
        // before handing it over. The card was filled with 320.00 - 100 = 220.00.
        QCOMPARE(paymentEntries(flows.calls[0].second), (QStringList{"0:100.00:100.00:0.00", "5:220.00::"}));
        QCOMPARE(app->navigator.steps.last().move, RecordingNavigator::Move::Replace);
        QCOMPARE(app->navigator.steps.last().id, ScreenId::Complete);
        QCOMPARE(app->navigator.steps.last().args.value<CompleteArgs>().check.guid, "g-card");
        // The recording flow writes no journal entry, so an empty journal shows that the payment
        // state adds none of its own on this path.
        QVERIFY(journal.entries().isEmpty());
    }

    // The sale map carries the user, the refund fields and the cash change; a second build
    // rebuilds them, dropping a change that is no more.
    void buildSaleSetsEveryAddedKey() {
        PaymentActivityState state(app->context, PaymentArgs{saleOf("320.00")});
        play(*app, state, {"pick 1", "type 1 500"});
        state.buildSale();
        // The first six keys are those of saleOf. The comparison depends on order, so the map must
        // keep keys as they were inserted, with change last.
        QCOMPARE(state.sale().keys().mid(6),
                 (QStringList{"sale_id", "register_no", "cashier_name", "created_by", "modified_by",
                              "payments", "is_refund", "refund_from", "refund_from_fiscal", "change"}));
        // The sale's identity is the shared sale state's, the same on every build until it is cleared.
        QCOMPARE(state.sale().value("sale_id"), app->config.sale.saleId());
        // Without this, two empty ids would satisfy the comparison above.
        QVERIFY(!app->config.sale.saleId().isEmpty());
        QCOMPARE(state.sale().value("change"), "180.00");
        QCOMPARE(state.sale().value("is_refund"), "false");

        // Retyping the same row with the exact total leaves no change, so the key written by the
        // first build has to be removed, not merely left alone.
        play(*app, state, {"type 1 320"});
        state.buildSale();
        QVERIFY(!state.sale().contains("change"));
    }

    // One card of an acquiring module a sale: a second is refused with a word, and nothing is sent.
    void secondAcquiringPaymentIsRefused() {
        PaymentActivityState state(app->context, PaymentArgs{saleOf("320.00")});
        play(*app, state, {"pick 4", "type 4 100", "pick 3"});
        // 100 + 220 covers the total, so the refusal below comes from the second module and not
        // from an unpaid rest.
        QVERIFY(state.canPay());

        QCoro::waitFor(state.submit());

        QCOMPARE(app->dialogs.shown.size(), 1);
        QCOMPARE(app->dialogs.shown[0].title, "Одна оплата карткою на чек");
        QVERIFY(flows.calls.isEmpty());
        QVERIFY(journal.entries().isEmpty());
        QVERIFY(!state.loading());
    }

    void noNetworkSendsNothing() {
        app->connectivity.type = ConnectionType::None;
        PaymentActivityState state(app->context, PaymentArgs{saleOf("320.00")});
        // Cash is filled with the full 320.00, leaving the missing network as the only obstacle to
        // the sale.
        play(*app, state, {"pick 1"});

        QCoro::waitFor(state.submit());

        QCOMPARE(app->dialogs.shown.size(), 1);
        QCOMPARE(app->dialogs.shown[0].title, "Помилка мережі");
        QCOMPARE(app->dialogs.shown[0].message, "");
        QVERIFY(!state.loading());
        QVERIFY(journal.entries().isEmpty());
    }

    void keypadOpensOnTheTypesLabel() {
        PaymentActivityState state(app->context, PaymentArgs{saleOf("320.00")});
        state.selectPayType("2");
        app->navigator.answers.append(ScreenResult()); // back: nothing changes
        state.editPaymentSum("2");

        const KeyboardParams keypad = app->navigator.steps.last().args.value<KeyboardParams>();
        QCOMPARE(keypad.title, "Картка");
        QCOMPARE(keypad.hint, "Сума оплати");
        QCOMPARE(keypad.value, "Картка");
        QVERIFY(keypad.isDecimal);
        QCOMPARE(keypad.fractionDigits, 2);
        // The amount filled in by the pick survives a keypad closed without a result.
        QCOMPARE(state.payAmounts().value("2"), "320.00");
    }

    void settingsOpenTheCabinetsPayTypes() {
        PaymentActivityState state(app->context, PaymentArgs{saleOf("320.00")});
        state.openPayTypeSettings();
        QCOMPARE(app->urlLauncher.launched.size(), 1);
        // Only the path is compared, so the test does not depend on the cabinet's host.
        QCOMPARE(app->urlLauncher.launched[0].path(), "/paytypes");
    }

private:
    std::unique_ptr<AppFixture> app;
    QTemporaryDir folder;
    // Built from the folder's path, so it must be declared after the folder. It is shared by all
    // the tests here and never emptied; several expect no entries, so a test that records a sale
    // would break those run after it.
    SaleJournal journal{folder.path()};
    RecordingAcquiringFlows flows;
};

TOVIRA_TEST_GUILESS_MAIN(TestPaymentActivityState)
#include "tst_paymentActivityState.moc"
