// What each result of the acquiring apps, as the host calls it back, asks the till to do.
#include "acquiring/appResult.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira;
using Kind = AppOutcome::Kind;

namespace {

const QString kPrivat = QStringLiteral("terminalActivityResult");
const QString kCheck = QStringLiteral("checkTapXPhoneResult");
const QString kMono = QStringLiteral("paymentTapXPhoneResult");

const QString kPrivatTitle = QStringLiteral("Оллана не прийнята");
const QString kTapX = QStringLiteral("Перевірка tapXphone не пройшла");
const QString kRefused = QStringLiteral("Оплата не пройшла");
const QString kNoAnswer = QStringLiteral("Не отримана відповіть при запиті термінала");

// Puts the given members into the data object of a successful envelope: "merchant_device_id":7
// becomes {"result":true,"data":{"merchant_device_id":7}}. An empty text gives an empty data
// object, which is a different case from data missing altogether.
QString mono(const QString &data) {
    return QStringLiteral("{\"result\":true,\"data\":{%1}}").arg(data);
}

// The values must follow the order of the addColumn calls in readsEachResult_data. The kind
// travels as an int because its column is declared as int, and Qt Test checks the type on each
// insertion.
void addRow(const char *name, const QString &method, const QString &argument, AppOutcome expected) {
    QTest::newRow(name) << method << argument << int(expected.kind) << expected.title << expected.text
                        << expected.deviceId;
}

AppOutcome paid() {
    return {Kind::Paid, {}, {}, {}};
}
// Title and text stay empty, and readsEachResult compares them too, so a bind that also carried a
// message would fail its row.
AppOutcome bind(const QString &deviceId) {
    return {Kind::BindDevice, {}, {}, deviceId};
}
AppOutcome refused(const QString &title, const QString &text) {
    return {Kind::Refused, title, text, {}};
}
// Differs from refused() in the kind alone. A row such as "monobank without data" shares title and
// text with "device check without data", so the kind column is what tells them apart.
AppOutcome unreadable(const QString &title, const QString &text) {
    return {Kind::Unreadable, title, text, {}};
}

} // namespace

class TestAppResult : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before readsEachResult and then runs that slot once for each row added
    // here.
    void readsEachResult_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("deviceId");

        const QString payError = QStringLiteral("Виникла помилка при оплаті");
        addRow("PrivatBank paid", kPrivat, "{\"result\":true}", paid());
        addRow("PrivatBank false with error", kPrivat, "{\"result\":false,\"error\":\"Скасовано\"}",
               refused(kPrivatTitle, "Скасовано"));
        // A missing error still gives a refusal, with an empty text and no stock message in its
        // place. The next row expects the same when the error is a number.
        addRow("PrivatBank false without error", kPrivat, "{\"result\":false}", refused(kPrivatTitle, ""));
        addRow("PrivatBank error not a text", kPrivat, "{\"result\":false,\"error\":7}",
               refused(kPrivatTitle, ""));
        // The text "true" is not the JSON boolean, so it must not count as a payment.
        addRow("PrivatBank result a text", kPrivat, "{\"result\":\"true\"}", refused(kPrivatTitle, ""));
        // A missing result is treated like false, and the error beside it is still shown.
        addRow("PrivatBank result missing", kPrivat, "{\"error\":\"Збій\"}", refused(kPrivatTitle, "Збій"));
        addRow("PrivatBank not JSON", kPrivat, "<html>збій</html>", unreadable(kPrivatTitle, payError));
        // The channel hands on an empty text when the host's argument is missing or not a text, so
        // the empty argument here stands for that case.
        addRow("PrivatBank argument not a text", kPrivat, "", unreadable(kPrivatTitle, payError));
        addRow("PrivatBank JSON not an object", kPrivat, "[true]", unreadable(kPrivatTitle, payError));
        // The part that did arrive says true, yet without the closing brace the whole argument is
        // unreadable and must not count as paid.
        addRow("PrivatBank object cut short", kPrivat, "{\"result\":true",
               unreadable(kPrivatTitle, payError));

        addRow("device check names its device", kCheck, mono("\"merchant_device_id\":\"TAPX-7\""),
               bind("TAPX-7"));
        addRow("device check without data", kCheck, "{\"result\":true}", refused(kTapX, kNoAnswer));
        addRow("device check without an id", kCheck, mono(""), refused(kTapX, kNoAnswer));
        addRow("device check id not a text", kCheck, mono("\"merchant_device_id\":7"),
               refused(kTapX, kNoAnswer));
        addRow("device check false without error", kCheck, "{\"result\":false}", refused(kTapX, ""));
        addRow("device check false with error", kCheck, "{\"result\":false,\"error\":\"Немає застосунку\"}",
               refused(kTapX, "Немає застосунку"));
        // Unreadable input to a device check is expected as Refused, while the same kind of input
        // to a payment call gives Unreadable, as in "monobank not JSON" below.
        addRow("device check not JSON takes no card", kCheck, "oops", refused(kTapX, kNoAnswer));

        addRow("INTENT-0", kMono, mono("\"intent_result\":\"INTENT-0\""), paid());
        // The outer result decides first: with false there, the INTENT-0 inside data must not turn
        // the refusal into a payment.
        addRow("INTENT-0 with result false", kMono,
               "{\"result\":false,\"error\":\"Відхилено\",\"data\":{\"intent_result\":\"INTENT-0\"}}",
               refused(kTapX, "Відхилено"));
        addRow("monobank false without error", kMono, "{\"result\":false}", refused(kTapX, ""));
        addRow("monobank without data", kMono, "{\"result\":true}", unreadable(kTapX, kNoAnswer));
        addRow("monobank data not an object", kMono, "{\"result\":true,\"data\":\"INTENT-0\"}",
               unreadable(kTapX, kNoAnswer));
        addRow("monobank not JSON", kMono, "збій", unreadable(kTapX, kNoAnswer));
        // Once an intent has been read, the title changes from kTapX to kRefused, and for this
        // code the text is the server's message as it came.
        addRow("INTENT-900 shows the server's message", kMono,
               mono("\"intent_result\":\"INTENT-900\",\"server_message\":\"Недостатньо коштів\""),
               refused(kRefused, "Недостатньо коштів"));
        addRow("INTENT-999 without a message", kMono, mono("\"intent_result\":\"INTENT-999\""),
               refused(kRefused, ""));
        addRow("INTENT-920", kMono, mono("\"intent_result\":\"INTENT-920\",\"server_message\":\"Ліміт\""),
               refused(kRefused, "Ліміт"));
        // The server message "x" is there to show that it is ignored: this code has a fixed text
        // of its own.
        addRow("INTENT-911", kMono, mono("\"intent_result\":\"INTENT-911\",\"server_message\":\"x\""),
               refused(kRefused, "Вимкніть режим розробника на вашому пристрої"));
        addRow("INTENT-904", kMono, mono("\"intent_result\":\"INTENT-904\""),
               refused(kRefused, "Помилка мережі. Перевірте чи підключений інтернет і спробуйте ще раз"));
        // For a code without a rule the code itself becomes the text, and the server message "x"
        // is left out.
        addRow("unknown intent shown as it is", kMono,
               mono("\"intent_result\":\"INTENT-777\",\"server_message\":\"x\""),
               refused(kRefused, "INTENT-777"));
        // The text is the absent intent, taken as empty, then a space, then the message, so the
        // leading space in the expected text is intended.
        addRow("no intent: a space and the message", kMono, mono("\"server_message\":\"Закрито\""),
               refused(kRefused, " Закрито"));
        // The number 0 is not a text and so counts as no intent; it must not be mistaken for
        // INTENT-0.
        addRow("intent not a text", kMono, mono("\"intent_result\":0,\"server_message\":\"Закрито\""),
               refused(kRefused, " Закрито"));
        // A payment result can also ask for a bind, so BindDevice is not limited to the device
        // check.
        addRow("INTENT-910 binds the device named", kMono,
               mono("\"intent_result\":\"INTENT-910\",\"merchant_device_id\":\"TAPX-NEW\""),
               bind("TAPX-NEW"));
        addRow("INTENT-910 without a device", kMono, mono("\"intent_result\":\"INTENT-910\""),
               refused(kTapX, kNoAnswer));
    }

    // The QVERIFY must stay ahead of the comparisons: it leaves the function when the optional is
    // empty, before anything dereferences it. QTEST then compares with the column of the given
    // name in the current row.
    void readsEachResult() {
        QFETCH(QString, method);
        QFETCH(QString, argument);
        const std::optional<AppOutcome> outcome = readAppResult(method, argument);
        QVERIFY(outcome);
        QTEST(int(outcome->kind), "kind");
        QTEST(outcome->title, "title");
        QTEST(outcome->text, "text");
        QTEST(outcome->deviceId, "deviceId");
    }

    // Only the three result calls are results; method names are compared as they are.
    void otherCallsAreNoResults() {
        // The argument would mean Paid under terminalActivityResult, so the name alone can make
        // these fail. The names cover another call, an empty name, a different first letter and a
        // trailing space.
        for (const QString method :
             {"startTerminalApp", "", "TerminalActivityResult", "paymentTapXPhoneResult "})
            QVERIFY2(!readAppResult(method, "{\"result\":true}"), qPrintable(method));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestAppResult)
#include "tst_appResult.moc"
