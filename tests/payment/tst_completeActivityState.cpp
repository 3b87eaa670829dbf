/*
 * Checks the state behind the screen shown once a sale is paid: the texts and picture it makes
 * from the sale map and the check, and what its buttons and its mere opening set off. Every test
 * starts on a new app fixture whose context points at a recording receipt printer. A test then
 * reads that recorder, puts a real printing class over a captured printer in its place, or removes
 * it. The drawer is kicked while the state is being built, so the context must be complete before
 * that.
 */
#include "common/printerReceiptPrinting.h"
#include "common/saleSeams.h"
#include "complete/completeActivityState.h"
#include "fixtures/appFixture.h"
#include "printer/printerTestKit.h"
#include "support/testMain.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace tovira;

// Lets a list of payments be a column of a test table. The macro specialises a Qt template and so
// has to stand outside the namespaces.
Q_DECLARE_METATYPE(QList<tovira::Payment>)

namespace {

// Makes a real PNG in memory, so the picture rows need no image file beside the test.
QString pngBase64() {
    QImage picture(8, 8, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is saved.
    picture.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

CompleteArgs argsWith(const QString &change, const QString &qr, const QString &link) {
    SaleMap sale{{"total", "320.00"}};
    // Null and empty differ here: a null change leaves the key out of the sale map, while "" puts
    // it in with an empty value.
    if (!change.isNull())
        sale.insert("change", change);
    Check check;
    check.guid = "g-1";
    check.local_link_qr_base64 = qr;
    check.local_link = link;
    return {sale, check};
}

// In these tests pay code 0 is cash and 2 is a card.
Payment paid(qint64 payCode, const QString &value) {
    Payment payment;
    payment.pay_code = payCode;
    payment.value = value;
    return payment;
}

} // namespace

class TestCompleteActivityState : public QObject {
    Q_OBJECT
private slots:
    void init() {
        app = std::make_unique<AppFixture>();
        app->context.receipt = &printing;
        // The recorder is a member that outlives each test, so its prints, drawer flag and failure
        // are wiped here. Assigning in place keeps the pointer just given to the context valid.
        printing = RecordingReceiptPrinting();
    }

    void content_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<QString>("changeText");
        QTest::addColumn<bool>("hasPicture");

        QTest::newRow("cash with change") << "180.00" << pngBase64() << "Решта\n 180.00" << true;
        QTest::newRow("no change key") << QString() << pngBase64() << "" << true;
        // Change of zero gives no text at all, the same as a missing key, rather than a line
        // saying 0.00.
        QTest::newRow("change of nothing") << "0.00"
                                           << ""
                                           << "" << false;
        QTest::newRow("change not a number") << "abc"
                                             << ""
                                             << "" << false;
        // The QR text is not empty here, so the state has to look at what it holds before offering
        // a picture.
        QTest::newRow("QR that is no picture") << ""
                                               << "bm90IGEgcGljdHVyZQ=="
                                               << "" << false;
    }

    void content() {
        QFETCH(QString, change);
        QFETCH(QString, qr);
        CompleteActivityState state(app->context, argsWith(change, qr, ""));

        QCOMPARE(state.paidText(), "Сплачено\n320.00 грн");
        QTEST(state.changeText(), "changeText");
        QTEST(!state.qrSource().isEmpty(), "hasPicture");
        if (!state.qrSource().isEmpty())
            QVERIFY(state.qrSource().startsWith("data:image/png;base64,"));
    }

    void viewCheckOpensItsPageOnlyWhenThereIsOne() {
        // The case without a link comes first because both states share one launcher: its list
        // must still be empty here and hold exactly one address after the second.
        CompleteActivityState none(app->context, argsWith({}, {}, ""));
        none.viewCheck();
        QVERIFY(app->urlLauncher.launched.isEmpty());

        CompleteActivityState linked(app->context, argsWith({}, {}, "http://127.0.0.1:8765/checks/g-1"));
        linked.viewCheck();
        QCOMPARE(app->urlLauncher.launched, QList<QUrl>{QUrl("http://127.0.0.1:8765/checks/g-1")});
    }

    void printOnlyWhenAPrinterIsSetUp_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("binded");
        QTest::addColumn<bool>("canPrint");
        QTest::newRow("nothing set up") << ""
                                        << "" << false;
        QTest::newRow("the build's printer") << "tcp://127.0.0.1:9100"
                                             << "" << true;
        QTest::newRow("the device's printer") << ""
                                              << "true" << true;
        // The preference is a text, so having some value is not enough: "false" has to count as no
        // printer.
        QTest::newRow("binding said false") << ""
                                            << "false" << false;
    }

    void printOnlyWhenAPrinterIsSetUp() {
        QFETCH(QString, printer);
        QFETCH(QString, binded);
        app->settings.printer = printer;
        app->config.setPrefs(&app->preferences);
        // An empty column means the preference is never written, which is a different case from
        // the stored text "false".
        if (!binded.isEmpty())
            app->preferences.setString("printBinded", binded);
        CompleteActivityState state(app->context, argsWith({}, {}, ""));

        // Called even when printing is not possible, so a state that ignored its own canPrint
        // would leave a print in the recorder and fail below.
        state.printReceipt();

        QTEST(state.canPrint(), "canPrint");
        QCOMPARE(printing.printed.size(), state.canPrint() ? 1 : 0);
        if (state.canPrint())
            QCOMPARE(printing.printed[0].guid, "g-1");
    }

    // The device says it prints, but this till has no printer set up: the cashier is told so.
    void boundDeviceWithoutAPrinterSaysSo() {
        // Takes away the recorder that init put in place; the context now has no receipt printing.
        app->context.receipt = nullptr;
        app->config.setPrefs(&app->preferences);
        app->preferences.setString("printBinded", "true");
        CompleteActivityState state(app->context, argsWith({}, {}, ""));
        // The binding alone makes printing possible, so the missing printer only comes to light
        // when a print is tried.
        QVERIFY(state.canPrint());

        state.printReceipt();

        QCOMPARE(app->dialogs.shown.size(), 1);
        QCOMPARE(app->dialogs.shown[0].title, "Принтер");
        QCOMPARE(app->dialogs.shown[0].message, "Принтер не налаштовано");
        // The refused print must not leave the state busy.
        QVERIFY(!state.printing());
    }

    void drawerOpensForCashOnly_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<bool>("kicked");
        const Payment cash = paid(0, "320.00");
        const Payment card = paid(2, "320.00");
        QTest::newRow("cash sale") << "Продажа" << QList{cash} << true << true;
        QTest::newRow("card sale") << "Продажа" << QList{card} << true << false;
        // The cash part is listed second and is only 20.00 of the 320.00, so neither its place nor
        // its share may matter.
        QTest::newRow("split cash and card")
            << "Продажа" << QList{paid(2, "300.00"), paid(0, "20.00")} << true << true;
        QTest::newRow("cash refund") << "Возврат" << QList{cash} << true << true;
        QTest::newRow("card refund") << "Возврат" << QList{card} << true << false;
        // A cash payment in the list is not enough; its value has to be above zero.
        QTest::newRow("cash of nothing beside the card")
            << "Продажа" << QList{paid(0, "0.00"), card} << true << false;
        QTest::newRow("drawer off") << "Продажа" << QList{cash} << false << false;
    }
    // The drawer kick (ESC p with the profile's pulse times) goes to the printer as the screen opens
    // for a check with a cash part, and only then, and only when the till has a drawer.
    void drawerOpensForCashOnly() {
        QFETCH(QString, operation);
        QFETCH(QList<Payment>, payments);
        QFETCH(bool, drawer);
        QFETCH(bool, kicked);
        printertest::CapturedPrinter captured(printertest::profileNamed("epson-80"));
        // The real printing class is used instead of the recorder, so the test sees the events
        // that reach the printer. Without a pin it has no drawer to kick.
        PrinterReceiptPrinting receipts(captured.printer, "tovira.example", app->dialogs,
                                        drawer ? std::optional(DrawerPin::Pin2) : std::nullopt);
        app->context.receipt = &receipts;
        CompleteArgs args = argsWith({}, {}, "");
        args.check.operation_type = operation;
        args.check.payments = payments;

        // Nothing is called on the state afterwards: building it is what sends the kick.
        const CompleteActivityState state(app->context, args);

        QCOMPARE(captured.jobs.size(), kicked ? 1 : 0);
        if (kicked)
            QCOMPARE(captured.lastJob().events, (QStringList{"reset", "page 46", "drawer 0 25 250"}));
        // A drawer left shut for a card or for want of a drawer is no failure, so no dialog may
        // appear in any row.
        QVERIFY(app->dialogs.shown.isEmpty());
    }

    // A drawer that could not be kicked is told; the sale stays done.
    void drawerThatDidNotOpenIsTold() {
        // Both settings are needed: with no drawer reported there would be no kick to fail.
        printing.drawer = true;
        printing.failure = "принтер не відповідає";
        CompleteArgs args = argsWith({}, {}, "");
        // The cash part makes the state try the drawer in the first place.
        args.check.payments = {paid(0, "320.00")};

        const CompleteActivityState state(app->context, args);

        QCOMPARE(app->dialogs.shown.size(), 1);
        QCOMPARE(app->dialogs.shown[0].title, "Принтер");
        QCOMPARE(app->dialogs.shown[0].message, "Скриньку не відкрито: принтер не відповідає");
    }

    // The fresh dashboard takes the place of every screen, this one and the sale's, so that screens
    // do not pile up from sale to sale.
    void newCheckOpensAFreshDashboardOnAnEmptySale() {
        // A line is put in the sale first, otherwise the check for an empty one would prove
        // nothing.
        app->config.sale.putLine("42", "1");
        CompleteActivityState state(app->context, argsWith({}, {}, ""));

        state.newCheck();

        QVERIFY(app->config.sale.isEmpty());
        // Exactly one step is allowed, so the screens have to go in a single replacement and not
        // one by one.
        QCOMPARE(app->navigator.steps.size(), 1);
        QCOMPARE(app->navigator.steps.last().move, RecordingNavigator::Move::ReplaceAll);
        QCOMPARE(app->navigator.steps.last().id, ScreenId::DashBoard);
        QCOMPARE(app->navigator.steps.last().args.value<DashBoardArgs>().reload, false);
    }

private:
    std::unique_ptr<AppFixture> app;
    RecordingReceiptPrinting printing;
};

TOVIRA_TEST_GUILESS_MAIN(TestCompleteActivityState)
#include "tst_completeActivityState.moc"
