/*
 * Runs the state objects behind the two discount screens without any view and checks the one
 * answer each hands to the navigator. A table row says how the screen is opened, how often the
 * percent switch is toggled, what is typed and which button is pressed; answers() replays those
 * steps in that order. The fixture's navigator records moves instead of making them, so the tests
 * read the answer from its list of steps.
 */
#include "addDiscount/addDiscountActivityState.h"
#include "addProductDiscount/addProductDiscountActivityState.h"
#include "fixtures/appFixture.h"
#include "support/testMain.h"

#include <QTest>
#include <memory>

using namespace tovira;

namespace {

// Both screens are used through DiscountEntryState, so one table covers them. The last argument
// tells them apart: product code "A" for a line, a null string for the whole check.
std::unique_ptr<DiscountEntryState> openScreen(AppFixture &app, bool line, bool percent,
                                               const QString &figure) {
    if (line)
        return std::make_unique<AddProductDiscountActivityState>(
            app.context, DiscountArgs{{percent, figure}, QStringLiteral("A")});
    return std::make_unique<AddDiscountActivityState>(app.context,
                                                      DiscountArgs{{percent, figure}, QString()});
}

ScreenResult entered(bool percent, const QString &figure) {
    return QVariant::fromValue(DiscountAnswer{.entry = {percent, figure}, .removed = false});
}

ScreenResult removed() {
    return QVariant::fromValue(DiscountAnswer{.entry = {}, .removed = true});
}

} // namespace

// The two discount screens hand back what was typed, as the cart expects it.
class TestDiscountEntry : public QObject {
    Q_OBJECT
private slots:
    void answers_data() {
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("percent"); // as opened
        QTest::addColumn<QString>("figure");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<QString>("typed"); // replaces the field unless null
        QTest::addColumn<QString>("press"); // "apply", "delete" or "back"
        QTest::addColumn<QString>("hint");
        QTest::addColumn<ScreenResult>("answer");

        // A null string means the field is not touched at all, which differs from typing an empty
        // text over the figure.
        const QString untouched;
        QTest::newRow("check: percent") << false << true << "" << 0 << "10"
                                        << "apply"
                                        << "0 %" << entered(true, "10");
        // One toggle turns percent into amount, so the hint and the flag in the answer both
        // change.
        QTest::newRow("check: toggled to amount") << false << true << "" << 1 << "50"
                                                  << "apply"
                                                  << "0.00" << entered(false, "50");
        QTest::newRow("check: toggled twice") << false << true << "" << 2 << "5"
                                              << "apply"
                                              << "0 %" << entered(true, "5");
        QTest::newRow("check: opened on amount 50, confirmed")
            << false << false << "50" << 0 << untouched << "apply"
            << "0.00" << entered(false, "50");
        // An empty field answers 0 percent even when the screen stands on amount: the hint is
        // "0.00", yet the answer is {true, "0"}.
        QTest::newRow("check: empty field, whatever the toggle") << false << false << "50" << 0 << ""
                                                                 << "apply"
                                                                 << "0.00" << entered(true, "0");
        // The leading space and the comma must survive: the screen neither trims nor parses the
        // figure.
        QTest::newRow("check: figure exactly as typed") << false << true << "" << 0 << " 7,5"
                                                        << "apply"
                                                        << "0 %" << entered(true, " 7,5");
        QTest::newRow("check: delete icon") << false << true << "10" << 0 << untouched << "delete"
                                            << "0 %" << removed();
        // Going back drops the typed 20 and returns an empty result, which is not the same as a
        // removed discount.
        QTest::newRow("check: back") << false << true << "10" << 0 << "20"
                                     << "back"
                                     << "0 %" << ScreenResult();
        QTest::newRow("line: percent") << true << true << "" << 0 << "15"
                                       << "apply"
                                       << "0 %" << entered(true, "15");
        QTest::newRow("line: opened on amount 50, confirmed")
            << true << false << "50" << 0 << untouched << "apply"
            << "0.00" << entered(false, "50");
        // Toggling keeps the figure and only changes its meaning: 5 percent becomes an amount of
        // 5, with no conversion.
        QTest::newRow("line: toggled to amount") << true << true << "5" << 1 << untouched << "apply"
                                                 << "0.00" << entered(false, "5");
        QTest::newRow("line: empty field") << true << false << "" << 0 << untouched << "apply"
                                           << "0.00" << entered(true, "0");
        QTest::newRow("line: delete icon") << true << false << "5" << 0 << untouched << "delete"
                                           << "0.00" << removed();
        QTest::newRow("line: back") << true << true << "5" << 0 << untouched << "back"
                                    << "0 %" << ScreenResult();
    }

    void answers() {
        QFETCH(bool, line);
        QFETCH(bool, percent);
        QFETCH(QString, figure);
        QFETCH(int, toggles);
        QFETCH(QString, typed);
        QFETCH(QString, press);
        // Declared before the screen, which is built on app.context, so that it is destroyed after
        // it.
        AppFixture app;
        const auto screen = openScreen(app, line, percent, figure);
        QCOMPARE(screen->percent(), percent);
        QCOMPARE(screen->figure(), figure);

        for (int i = 0; i < toggles; ++i)
            screen->togglePercent();
        if (!typed.isNull())
            screen->setFigure(typed);
        // The hint is checked after the toggles and before the press, so it shows the mode in
        // which the answer is given.
        QTEST(screen->hint(), "hint");
        if (press == "apply")
            screen->apply();
        else if (press == "delete")
            screen->remove();
        else
            screen->back();

        // The test stops here unless there is exactly one step, which keeps the reads of steps[0]
        // below in range.
        QCOMPARE(app.navigator.steps.size(), 1);
        QCOMPARE(app.navigator.steps[0].move, RecordingNavigator::Move::Pop);
        QTEST(app.navigator.steps[0].value, "answer");
        // Delete also empties the field on the screen itself, besides sending the answer.
        if (press == "delete")
            QCOMPARE(screen->figure(), "");
    }

    // A second tap while the screen is leaving must not close the cart under it.
    void answersOnce() {
        AppFixture app;
        AddDiscountActivityState screen(app.context, DiscountArgs{{true, "10"}, QString()});
        screen.apply();
        screen.apply();
        // The limit of one answer holds across different buttons too: a remove after an apply adds
        // no second step.
        screen.remove();
        QCOMPARE(app.navigator.steps.size(), 1);
    }
};

TOVIRA_TEST_MAIN(TestDiscountEntry)
#include "tst_discountEntry.moc"
