/*
 * Opens the real dialogs in a real window and answers them with mouse and keys. Each test gets a
 * fresh engine and shell, asks for a dialog, polls until its opening animation is over, and then
 * taps or presses. A one-button dialog must ignore taps outside it, while a two-button one takes
 * them, like Escape, as a no. The answer comes back through a coroutine task that stays pending
 * until the dialog is dismissed.
 */
#include "common/shell.h"
#include "support/quickItems.h"
#include "support/testMain.h"

#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;
using namespace tovira::test;

class TestQuickDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void oneButtonShowsTitleAndMessage();
    void oneButtonClosesOnlyByItsButton();
    void twoButtonAnswers_data();
    void twoButtonAnswers();
    void twoButtonOffersNoThenYesInRed();

private:
    QObject *openDialog() const;
    QQuickItem *item(const QString &name) const;
    void tap(QQuickItem *target);
    void tapOutside();

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<Shell> m_shell;
};

void TestQuickDialogs::init() {
    m_engine = std::make_unique<QQmlEngine>();
    m_shell = std::make_unique<Shell>(*m_engine);
    QString errors;
    QVERIFY2(m_shell->load(errors), qPrintable(errors));
    QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
}

// The shell was built on the engine, so it has to go first.
void TestQuickDialogs::cleanup() {
    m_shell.reset();
    m_engine.reset();
}

// The one dialog open, once its opening animation is over.
QObject *TestQuickDialogs::openDialog() const {
    // Only direct children count, so objects inside a dialog are not taken for dialogs. None,
    // several or a half-open one all give null, which is why callers poll with QTRY_VERIFY.
    const auto dialogs = m_shell->dialogs().findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly);
    if (dialogs.size() != 1 || !dialogs.first()->property("opened").toBool())
        return nullptr;
    return dialogs.first();
}

QQuickItem *TestQuickDialogs::item(const QString &name) const {
    return findItem(m_shell->window()->contentItem(), name);
}

void TestQuickDialogs::tap(QQuickItem *target) {
    // Returns from here, with the test marked failed, before a missing item is dereferenced.
    QVERIFY(target);
    clickCentre(m_shell->window(), *target);
}

void TestQuickDialogs::tapOutside() {
    QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, QPoint(4, 4));
}

void TestQuickDialogs::oneButtonShowsTitleAndMessage() {
    m_shell->dialogs().oneButton(nullptr, "Помилка мережі", "Немає з'єднання");
    QTRY_VERIFY(openDialog());
    QCOMPARE(openDialog()->property("title").toString(), "Помилка мережі");
    QCOMPARE(openDialog()->property("message").toString(), "Немає з'єднання");
    QCOMPARE(openDialog()->property("modal").toBool(), true);
    QCOMPARE(item("okButton")->property("text").toString(), "ok");
}

void TestQuickDialogs::oneButtonClosesOnlyByItsButton() {
    m_shell->dialogs().oneButton(nullptr, "Помилка передачі данних ...", "");
    QTRY_VERIFY(openDialog());
    QPointer<QObject> dialog = openDialog();

    // A closing dialog stays visible through its exit animation: watch for the close itself.
    QSignalSpy closing(dialog, SIGNAL(aboutToHide()));
    // A signal connected by its text is only checked at run time; an invalid spy would stay at
    // zero and make the check below pass for nothing.
    QVERIFY(closing.isValid());
    tapOutside();
    // Time for a wrong close to begin; the dialog must still be fully open afterwards.
    QTest::qWait(300);
    QVERIFY(dialog && dialog->property("opened").toBool());
    QCOMPARE(closing.size(), 0);

    tap(item("okButton"));
    // The pointer clears itself once the dialog is deleted, so this waits for deletion and not
    // just for hiding.
    QTRY_VERIFY(!dialog);
}

void TestQuickDialogs::twoButtonAnswers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    // The first column is either the object name of the button to tap or one of the words
    // "outside" and "escape", which twoButtonAnswers() handles itself.
    QTest::newRow("Так") << "yesButton" << true;
    QTest::newRow("Ні") << "noButton" << false;
    QTest::newRow("tap outside") << "outside" << false;
    QTest::newRow("back action") << "escape" << false;
}

void TestQuickDialogs::twoButtonAnswers() {
    QFETCH(QString, how);
    QFETCH(bool, answer);
    auto task = m_shell->dialogs().twoButton(nullptr, "Скасувати чек?", "");
    QTRY_VERIFY(openDialog());
    QPointer<QObject> dialog = openDialog();
    QVERIFY(!task.isReady());

    if (how == "outside")
        tapOutside();
    else if (how == "escape")
        QTest::keyClick(m_shell->window(), Qt::Key_Escape);
    else
        tap(item(how));

    QTRY_VERIFY(task.isReady());
    QCOMPARE(QCoro::waitFor(task), answer);
    QTRY_VERIFY(!dialog);
}

void TestQuickDialogs::twoButtonOffersNoThenYesInRed() {
    auto task = m_shell->dialogs().twoButton(nullptr, "Видалити?", "Товар буде видалено");
    QTRY_VERIFY(openDialog());
    QQuickItem *no = item("noButton");
    QQuickItem *yes = item("yesButton");
    QVERIFY(no && yes);
    QCOMPARE(no->property("text").toString(), "Ні");
    QCOMPARE(yes->property("text").toString(), "Так");
    // Compares left edges in scene coordinates, which holds even if the buttons have different
    // parents.
    QVERIFY(no->mapToScene({}).x() < yes->mapToScene({}).x());
    const auto label = yes->property("contentItem").value<QQuickItem *>();
    const QColor red = label->property("color").value<QColor>();
    // Accepts a range of reds rather than one shade: 244, 67, 54 passes, while a red of exactly
    // 200 does not.
    QVERIFY2(red.red() > 200 && red.green() < 100 && red.blue() < 100, qPrintable(red.name()));
    // Answers the dialog so that the task ends before the test does.
    tap(no);
    QTRY_VERIFY(task.isReady());
}

TOVIRA_TEST_MAIN(TestQuickDialogs)
#include "tst_quickDialogs.moc"
