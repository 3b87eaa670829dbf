/*
 * Plays strings of keys on the number pad's state class and checks the text it shows, whether the
 * tick is available and what it hands back to the navigator. Table rows feed one test, which
 * builds a new pad per row, types through press() and then reads the pad and the recorded
 * navigation steps. In decimal mode digits shift in from the right; in whole mode they are
 * appended. A pad leaves its screen once, with a Pop that carries the entered text after the tick
 * and an empty result after back; the remaining tests cover back, change signals and starting
 * parameters.
 */
#include "fixtures/appFixture.h"
#include "keyboard/keyboardActivityState.h"
#include "support/testMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovira;

using Move = RecordingNavigator::Move;

namespace {

// Keys as typed on the pad: digits, '<' for backspace, '=' for the tick.
void press(KeyboardActivityState &keypad, QStringView keys) {
    // QChar::digitValue() gives -1 for a character that is not a digit, and the pad ignores -1, so
    // a mistyped key in a row is passed over without an error.
    for (const QChar key : keys) {
        if (key == u'<')
            keypad.pressBackspace();
        else if (key == u'=')
            keypad.confirm();
        else
            keypad.pressDigit(key.digitValue());
    }
}

KeyboardParams params(const QString &start, bool isDecimal, int fractionDigits) {
    return {.title = "Яблука Голден",
            .hint = "Кількість, кг",
            .value = start,
            .isDecimal = isDecimal,
            .fractionDigits = fractionDigits};
}

} // namespace

class TestKeyboardActivity : public QObject {
    Q_OBJECT
private slots:
    void keySequences_data();
    void keySequences();
    void backAnswersNothing_data();
    void backAnswersNothing();
    void redrawsWhenAKeyChangesSomething();
    void readsItsParametersFromTheArgs();
};

void TestKeyboardActivity::keySequences_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("isDecimal");
    QTest::addColumn<int>("fractionDigits");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("canConfirm");
    QTest::addColumn<ScreenResult>("answer");

    // A default ScreenResult tests as false, which keySequences() reads as "no navigation step
    // expected".
    const ScreenResult none;
    auto answer = [](const char *text) { return ScreenResult(QVariant(QString::fromUtf8(text))); };
    // Fills the first three columns; the row then streams keys, value, canConfirm and answer in
    // the order the columns were added. The reference return type must be spelled out: plain
    // deduction would try to copy the QTestData, which cannot be copied.
    auto weight = [](const char *name) -> QTestData & { return QTest::newRow(name) << "0.000" << true << 3; };
    auto money = [](const char *name) -> QTestData & { return QTest::newRow(name) << "0.00" << true << 2; };

    // Weighed goods: three decimals shifting in from the right.
    weight("weight 1") << "1"
                       << "0.001" << true << none;
    weight("weight 1 2") << "12"
                         << "0.012" << true << none;
    weight("weight 1 2 5") << "125"
                           << "0.125" << true << none;
    // Each digit multiplies the entry by ten and adds itself in thousandths: 0.001, 0.012, 0.125,
    // 1.250.
    weight("weight 1 2 5 0") << "1250"
                             << "1.250" << true << none;
    weight("weight confirmed") << "1250="
                               << "1.250" << true << answer("1.250");
    // The answer is the text as shown, so it keeps its three decimals: "0.350", not "0.35".
    weight("trailing zero kept in the answer") << "350="
                                               << "0.350" << true << answer("0.350");
    weight("zero on zero") << "0"
                           << "0.000" << false << none;
    weight("backspace shifts right") << "1250<"
                                     << "0.125" << true << none;
    weight("two backspaces") << "1250<<"
                             << "0.012" << true << none;
    weight("backspace down to zero") << "1<<"
                                     << "0.000" << false << none;
    weight("zero refused, tick grey") << "="
                                      << "0.000" << false << none;
    weight("keys after the answer do nothing") << "35=0<"
                                               << "0.035" << true << answer("0.035");
    // The second tick must not add a second Pop; the test expects exactly one step.
    weight("the tick answers once") << "350=="
                                    << "0.350" << true << answer("0.350");
    // Fifteen digits is the limit, whole and decimal places counted together: here 12 + 3.
    weight("fifteen digits exact") << "987654321098765"
                                   << "987654321098.765" << true << none;
    weight("leading zeros are no digits") << "0001"
                                          << "0.001" << true << none;
    // The first digit starts a new entry instead of extending the old one: 2 gives 0.002, not
    // 12.502.
    QTest::newRow("cart quantity replaced by the first digit") << "1.250" << true << 3 << "2"
                                                               << "0.002" << true << none;
    QTest::newRow("cart quantity confirmed unchanged") << "1.250" << true << 3 << "="
                                                       << "1.250" << true << answer("1.250");
    // As the first key, backspace clears the whole starting value; shifting it would have left
    // 0.125.
    QTest::newRow("backspace as the first key") << "1.250" << true << 3 << "<"
                                                << "0.000" << false << none;

    // Money: two decimals.
    money("money 5") << "5"
                     << "0.05" << true << none;
    money("money 5 0") << "50"
                       << "0.50" << true << none;
    money("money 5 0 0 confirmed") << "500="
                                   << "5.00" << true << answer("5.00");
    money("sixteenth digit ignored") << "9999999999999999"
                                     << "9999999999999.99" << true << none;
    // The sixteenth 9 was not stored, so backspace removes the fifteenth and leaves fourteen
    // digits, 12 + 2.
    money("backspace after the limit") << "9999999999999999<"
                                       << "999999999999.99" << true << none;

    // Whole numbers: digits appended, never a leading zero.
    QTest::newRow("whole: 0 first leaves it empty") << "2" << false << 0 << "0"
                                                    << "" << false << none;
    // Zero is dropped only at the front of the entry; after the 1 it is appended as usual.
    QTest::newRow("whole: 0 after 1") << "" << false << 0 << "10"
                                      << "10" << true << none;
    QTest::newRow("whole: backspace to empty") << "" << false << 0 << "1<"
                                               << "" << false << none;
    QTest::newRow("whole: empty refused") << "" << false << 0 << "1<="
                                          << "" << false << none;
    // A positive starting value can be confirmed without a key pressed first.
    QTest::newRow("whole: untouched start confirmed") << "2" << false << 0 << "="
                                                      << "2" << true << answer("2");
    QTest::newRow("whole: first digit replaces") << "2" << false << 0 << "5"
                                                 << "5" << true << none;
    QTest::newRow("whole: replaced and confirmed") << "2" << false << 0 << "5="
                                                   << "5" << true << answer("5");
    QTest::newRow("whole: sixteenth digit ignored") << "" << false << 0 << "1234567890123456"
                                                    << "123456789012345" << true << none;

    // Starting texts that are not a positive number are shown, refused and replaced.
    QTest::newRow("label shown until the first key") << "Сума" << false << 0 << "="
                                                     << "Сума" << false << none;
    QTest::newRow("label replaced in decimal mode") << "abc" << true << 3 << "7"
                                                    << "0.007" << true << none;
    // It parses as a number, but the tick needs a value above zero.
    QTest::newRow("negative refused") << "-5.00" << true << 2 << "="
                                      << "-5.00" << false << none;
    // The refused tick leaves the starting "0" on show; a first digit 0 or a backspace would have
    // emptied it.
    QTest::newRow("confirm is not a first press") << "0" << false << 0 << "="
                                                  << "0" << false << none;

    // Parameters outside what callers pass still give a working pad.
    QTest::newRow("decimal without decimals") << "0" << true << 0 << "120"
                                              << "120" << true << none;
    // With -2 handled as 0 decimals, the 7 stays a whole 7 rather than being shifted.
    QTest::newRow("negative decimals taken as none") << "" << true << -2 << "7"
                                                     << "7" << true << none;
}

void TestKeyboardActivity::keySequences() {
    QFETCH(QString, start);
    QFETCH(bool, isDecimal);
    QFETCH(int, fractionDigits);
    QFETCH(QString, keys);
    QFETCH(QString, value);
    QFETCH(bool, canConfirm);
    QFETCH(ScreenResult, answer);

    AppFixture app;
    KeyboardActivityState keypad(app.context, params(start, isDecimal, fractionDigits));
    press(keypad, keys);

    QCOMPARE(keypad.value(), value);
    QCOMPARE(keypad.canConfirm(), canConfirm);
    // Checked before first() is called: a failed QCOMPARE returns from the test, so an empty list
    // is not read.
    QCOMPARE(app.navigator.steps.size(), answer ? 1 : 0);
    if (answer) {
        const auto &step = app.navigator.steps.first();
        QCOMPARE(step.move, Move::Pop);
        QCOMPARE(step.value, answer);
    }
}

void TestKeyboardActivity::backAnswersNothing_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("untouched") << "";
    QTest::newRow("a value that could be confirmed") << "350";
    // Backspace clears 1.250 to 0.000, the tick is refused, and back must still work afterwards.
    QTest::newRow("after a refused confirm") << "<=";
}

void TestKeyboardActivity::backAnswersNothing() {
    QFETCH(QString, keys);
    AppFixture app;
    KeyboardActivityState keypad(app.context, params("1.250", true, 3));
    press(keypad, keys);

    keypad.back();
    keypad.back(); // a second tap while the screen leaves must not close the screen below
    // For the row "350" the pad holds 0.350, which the tick would accept; once back has left, it
    // must add no second Pop.
    keypad.confirm();

    QCOMPARE(app.navigator.steps.size(), 1);
    QCOMPARE(app.navigator.steps.first().move, Move::Pop);
    // The empty result is how the calling screen can tell back from an entered value.
    QCOMPARE(app.navigator.steps.first().value, ScreenResult());
}

void TestKeyboardActivity::redrawsWhenAKeyChangesSomething() {
    AppFixture app;
    KeyboardActivityState keypad(app.context, params("0.000", true, 3));
    // Counts the signals: one is expected when the value or `touched` changes, and none for a key
    // that changes neither.
    QSignalSpy changed(&keypad, &KeyboardActivityState::entryChanged);

    keypad.confirm();
    QCOMPARE(changed.size(), 0);
    QVERIFY(!keypad.touched());

    // The first press changes `touched` even where the value reads the same.
    keypad.pressDigit(0);
    QCOMPARE(changed.size(), 1);
    QVERIFY(keypad.touched());
    // The entry is already touched and stays at 0.000 through both keys, so the count remains 1.
    keypad.pressDigit(0);
    keypad.pressBackspace();
    QCOMPARE(changed.size(), 1);

    keypad.pressDigit(4);
    QCOMPARE(changed.size(), 2);
    // Digits outside 0 to 9 are ignored without a signal, and the value stays 0.004.
    keypad.pressDigit(10);
    keypad.pressDigit(-1);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(keypad.value(), "0.004");
}

void TestKeyboardActivity::readsItsParametersFromTheArgs() {
    AppFixture app;
    const KeyboardParams args{"Готівка", "Сума оплати", "120.50", true, 2};
    const KeyboardActivityState keypad(app.context, args);
    QCOMPARE(keypad.title(), "Готівка");
    QCOMPARE(keypad.hint(), "Сума оплати");
    QCOMPARE(keypad.value(), "120.50");
    QVERIFY(keypad.isDecimal());
    QCOMPARE(keypad.fractionDigits(), 2);
    QVERIFY(!keypad.touched());
    QVERIFY(keypad.canConfirm());

    // Default parameters give a whole-number pad with an empty entry, which cannot be confirmed.
    const KeyboardActivityState bare(app.context, {});
    QVERIFY(!bare.isDecimal());
    QCOMPARE(bare.value(), "");
    QVERIFY(!bare.canConfirm());
}

TOVIRA_TEST_GUILESS_MAIN(TestKeyboardActivity)
#include "tst_keyboardActivity.moc"
