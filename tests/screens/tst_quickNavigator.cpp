#include "common/screenState.h"
#include "common/shell.h"
#include "fixtures/appFixture.h"
#include "fixtures/viewRig.h"
#include "screens.h"
#include "start/myHomePageState.h"
#include "support/testMain.h"

#include <QCoroTask>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;

namespace {

// The state of a stand-in screen: named by args["name"]; with args["then"] it replaces the whole
// stack by that screen as soon as its view is built.
class ProbeState : public QObject {
    Q_OBJECT
public:
    ProbeState(AppContext &context, const QVariant &args)
        : m_context(context)
        , m_then(args.toMap().value("then")) {
        // The view's own name is expected to be "view-" followed by this one, which is how
        // topName() tells screens apart: "keypad" shows as "view-keypad".
        setObjectName(args.toMap().value("name").toString());
    }
    // Without "then" in the arguments the variant is invalid and nothing happens. With it, the
    // whole stack is replaced from inside the navigation that is still building this screen.
    Q_INVOKABLE void shown() {
        if (m_then.isValid())
            m_context.navigator.replaceAll(ScreenId(m_then.toInt()), QVariantMap{{"name", "next"}});
    }

private:
    AppContext &m_context;
    QVariant m_then;
};

// A screen that guards its leaving (as the payment screen does over an open card charge): its back
// action only counts the asks.
class GuardedState : public ScreenState {
    Q_OBJECT
public:
    using ScreenState::ScreenState;
    // Does not call the base class or the navigator, so the screen stays where it is whatever asks
    // it to leave.
    void back() override { ++asked; }
    int asked = 0;
};

QUrl testView() {
    return QUrl::fromLocalFile(QStringLiteral(TESTS_DIR "/TestView.qml"));
}

} // namespace

class TestQuickNavigator : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pushAnswersWithTheClosingValue();
    void backAnswersNothing_data();
    void backAnswersNothing();
    void replacedScreensAnswerNothing();
    void backKeysGoThroughTheScreensOwnBack_data();
    void backKeysGoThroughTheScreensOwnBack();
    void backAtTheBottomLeaves();
    void unknownScreenFailsClearly();
    void everyScreenOfTheProgramHasAViewOrIsRefused();
    void removedScreensAreDeleted();
    void screenMayMoveOnWhileBeingBuilt();
    void startPageRoutesThroughTheStack();

private:
    QString topName() const;
    void open(ScreenId id, const QString &name);

    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<ViewRig> m_rig;
};

void TestQuickNavigator::init() {
    m_app = std::make_unique<AppFixture>();
    m_rig = std::make_unique<ViewRig>();
    QString errors;
    QVERIFY2(m_rig->load(errors), qPrintable(errors));
    // Key presses go to the active window, so the tests must not start before it is active.
    QVERIFY(QTest::qWaitForWindowActive(m_rig->shell.window()));
    ScreenRegistry screens;
    // The dashboard is left out on purpose: unknownScreenFailsClearly() relies on it, and
    // startPageRoutesThroughTheStack() adds its own.
    for (ScreenId id : {ScreenId::Start, ScreenId::Login})
        screens.add(id, testView(), [](AppContext &context, const QVariant &args) -> QObject * {
            return new ProbeState(context, args);
        });
    // Comes last because the context needs the loaded shell's navigator and dialogs; everything
    // else in it is still the fixture's doubles.
    m_rig->attach(std::move(screens), m_app->withSeams(m_rig->shell.navigator(), m_rig->shell.dialogs()));
}

void TestQuickNavigator::cleanup() {
    // The rig's screens work with objects owned by the fixture, so the rig is taken down first.
    m_rig.reset();
    m_app.reset();
}

QString TestQuickNavigator::topName() const {
    QQuickItem *view = m_rig->shell.navigator().currentView();
    return view ? view->objectName() : QString();
}

void TestQuickNavigator::open(ScreenId id, const QString &name) {
    // Replaces everything, so the named screen is the only one and the depth is 1 whatever was
    // open before.
    m_rig->shell.navigator().replaceAll(id, QVariantMap{{"name", name}});
}

void TestQuickNavigator::pushAnswersWithTheClosingValue() {
    auto &navigator = m_rig->shell.navigator();
    open(ScreenId::Start, "home");
    auto answer = navigator.push(ScreenId::Login, QVariantMap{{"name", "keypad"}});
    QCOMPARE(navigator.depth(), 2);
    QCOMPARE(topName(), "view-keypad");
    QVERIFY(!answer.isReady());

    navigator.pop(QVariant("12.50"));

    // Checked without polling: the answer is ready as soon as pop() returns.
    QVERIFY(answer.isReady());
    QCOMPARE(QCoro::waitFor(answer), ScreenResult(QVariant("12.50")));
    QCOMPARE(navigator.depth(), 1);
    QCOMPARE(topName(), "view-home");
}

void TestQuickNavigator::backAnswersNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("back action") << "back";
    QTest::newRow("Escape key") << "escape";
    QTest::newRow("system back key") << "system back";
}

void TestQuickNavigator::backAnswersNothing() {
    QFETCH(QString, how);
    auto &navigator = m_rig->shell.navigator();
    open(ScreenId::Start, "home");
    auto answer = navigator.push(ScreenId::Login, QVariantMap{{"name", "form"}});
    // Lets the push transition finish, so that the key reaches a settled screen.
    QTRY_VERIFY(!m_rig->shell.stack()->property("busy").toBool());

    if (how == "back")
        navigator.back();
    else
        QTest::keyClick(m_rig->shell.window(), how == "escape" ? Qt::Key_Escape : Qt::Key_Back);

    QVERIFY(answer.isReady());
    // An empty result, unlike the one built from a value in pushAnswersWithTheClosingValue(),
    // tells the caller that the screen was left without an answer.
    QCOMPARE(QCoro::waitFor(answer), ScreenResult());
    QCOMPARE(topName(), "view-home");
}

void TestQuickNavigator::replacedScreensAnswerNothing() {
    auto &navigator = m_rig->shell.navigator();
    open(ScreenId::Start, "home");
    auto payment = navigator.push(ScreenId::Login, QVariantMap{{"name", "payment"}});
    // Takes the place of the payment screen only: home stays beneath, so the depth is still 2, and
    // whoever awaited the payment gets an empty result.
    navigator.replace(ScreenId::Login, QVariantMap{{"name", "complete"}});

    QVERIFY(payment.isReady());
    QCOMPARE(QCoro::waitFor(payment), ScreenResult());
    QCOMPARE(navigator.depth(), 2);
    QCOMPARE(topName(), "view-complete");

    auto cart = navigator.push(ScreenId::Login, QVariantMap{{"name", "cart"}});
    auto keypad = navigator.push(ScreenId::Login, QVariantMap{{"name", "keypad"}});
    // Removes three screens above home and home itself; each pending task must end, not just the
    // top one, or its caller would wait for ever.
    navigator.replaceAll(ScreenId::Start, QVariantMap{{"name", "dashboard"}});

    QVERIFY(cart.isReady() && keypad.isReady());
    QCOMPARE(QCoro::waitFor(cart), ScreenResult());
    QCOMPARE(QCoro::waitFor(keypad), ScreenResult());
    QCOMPARE(navigator.depth(), 1);
    QCOMPARE(topName(), "view-dashboard");
    // The QML stack may catch up after its transition, so its depth is polled.
    QTRY_COMPARE(m_rig->shell.stack()->property("depth").toInt(), 1);
}

void TestQuickNavigator::backKeysGoThroughTheScreensOwnBack_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Escape key") << Qt::Key_Escape;
    QTest::newRow("system back key") << Qt::Key_Back;
}

void TestQuickNavigator::backKeysGoThroughTheScreensOwnBack() {
    QFETCH(Qt::Key, key);
    ScreenRegistry screens;
    GuardedState *guarded = nullptr;
    screens.add(ScreenId::Start, testView(), [](AppContext &context, const QVariant &) -> QObject * {
        return new ProbeState(context, QVariantMap{{"name", "home"}});
    });
    // The factory stores the state it makes in the local pointer, captured by reference. That
    // holds because the screen is built by the push() below, while the variable still exists.
    screens.add(ScreenId::Login, testView(), [&guarded](AppContext &context, const QVariant &) -> QObject * {
        return guarded = new GuardedState(context);
    });
    // Attaching again puts this registry in place of the one from init().
    m_rig->attach(std::move(screens), m_app->withSeams(m_rig->shell.navigator(), m_rig->shell.dialogs()));
    auto &navigator = m_rig->shell.navigator();
    navigator.replaceAll(ScreenId::Start);
    auto answer = navigator.push(ScreenId::Login);
    QTRY_VERIFY(!m_rig->shell.stack()->property("busy").toBool());
    QVERIFY(guarded);

    QTest::keyClick(m_rig->shell.window(), key);

    // The key was handed to the screen's own back action once, and since that refuses to leave,
    // the screen stays and its answer is still pending.
    QCOMPARE(guarded->asked, 1);
    QCOMPARE(navigator.depth(), 2);
    QVERIFY(!answer.isReady());
}

void TestQuickNavigator::backAtTheBottomLeaves() {
    auto &navigator = m_rig->shell.navigator();
    QSignalSpy leave(&navigator, &QuickNavigator::leaveRequested);
    open(ScreenId::Start, "dashboard");

    navigator.back();
    QTest::keyClick(m_rig->shell.window(), Qt::Key_Escape);

    // One request from back() and one from the key; the last screen itself is not removed, since
    // leaving is for the listener to decide.
    QCOMPARE(leave.size(), 2);
    QCOMPARE(navigator.depth(), 1);
    QCOMPARE(topName(), "view-dashboard");
}

void TestQuickNavigator::unknownScreenFailsClearly() {
    auto &navigator = m_rig->shell.navigator();
    open(ScreenId::Start, "home");

    // Must be announced before the call that logs it, and the test fails if the message does not
    // come. The second call below needs its own.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Cannot open DashBoardActivity"));
    auto answer = navigator.push(ScreenId::DashBoard);
    QVERIFY(answer.isReady());
    QCOMPARE(QCoro::waitFor(answer), ScreenResult());

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Cannot open DashBoardActivity"));
    // The new screen cannot be made, so the old stack must be left as it was and not emptied
    // first.
    navigator.replaceAll(ScreenId::DashBoard, QVariantMap{{"reload", true}});

    QCOMPARE(navigator.depth(), 1);
    QCOMPARE(topName(), "view-home");
}

// Walks the whole enumeration: a screen of the program is either registered with a view that exists
// or refused with a reason; none is half there.
void TestQuickNavigator::everyScreenOfTheProgramHasAViewOrIsRefused() {
    const ScreenRegistry production = productionScreens();
    RegistryScreenFactory factory(m_rig->engine, production, *m_rig->context);
    // Relies on the enumeration running without gaps from 0, with Count as its end marker, so a
    // newly added screen is checked here without any change.
    for (int i = 0; i < int(ScreenId::Count); ++i) {
        const auto id = ScreenId(i);
        const QString name = screenName(id);
        QVERIFY2(name != u"?", qPrintable(QString::number(i)));
        if (const ScreenRegistry::Screen *screen = production.find(id)) {
            // Turns the view's URL into a resource path that QFile can open: qrc:/a/B.qml has the
            // path /a/B.qml and becomes :/a/B.qml.
            const QString resource = u':' + screen->view.path();
            QVERIFY2(QFile::exists(resource), qPrintable(name + u' ' + resource));
            continue;
        }
        QString error;
        QVERIFY2(!factory.createScreen(id, QVariant(), error), qPrintable(name));
        QVERIFY2(!error.isEmpty(), qPrintable(name));
    }
}

void TestQuickNavigator::removedScreensAreDeleted() {
    auto &navigator = m_rig->shell.navigator();
    open(ScreenId::Start, "home");
    navigator.push(ScreenId::Login, QVariantMap{{"name", "popped"}});
    // Taken right after the push, while this screen is on top; the next push hides it behind
    // another view.
    QPointer<QQuickItem> popped = navigator.currentView();
    QPointer<QObject> poppedState = popped->property("state").value<QObject *>();
    navigator.push(ScreenId::Login, QVariantMap{{"name", "replaced"}});
    QPointer<QQuickItem> replaced = navigator.currentView();
    QVERIFY(popped && poppedState && replaced);

    // The stack goes from home, popped, replaced to home, popped, top; the two steps back then
    // remove top and popped, leaving home.
    navigator.replace(ScreenId::Login, QVariantMap{{"name", "top"}});
    navigator.back();
    navigator.back();

    // Deletion may come later than removal, so it is polled. The state is watched as well as the
    // view: both must go.
    QTRY_VERIFY(!popped && !poppedState && !replaced);
    QCOMPARE(topName(), "view-home");
}

void TestQuickNavigator::screenMayMoveOnWhileBeingBuilt() {
    auto &navigator = m_rig->shell.navigator();
    // The start screen calls replaceAll() for the login screen while this call is still running,
    // and the inner call must win.
    navigator.replaceAll(ScreenId::Start, QVariantMap{{"name", "start"}, {"then", int(ScreenId::Login)}});

    QCOMPARE(navigator.depth(), 1);
    QCOMPARE(topName(), "view-next");
    QTRY_COMPARE(m_rig->shell.stack()->property("depth").toInt(), 1);
    // Depth alone would not show a mix-up, so the item the QML stack displays must also be the
    // navigator's current view.
    QTRY_COMPARE(m_rig->shell.stack()->property("currentItem").value<QQuickItem *>(),
                 navigator.currentView());
}

// The real start page, with a stored user, replaces itself by the dashboard as soon as it is shown.
void TestQuickNavigator::startPageRoutesThroughTheStack() {
    m_rig->screens->add<ScreenId::Start, MyHomePageState>(QStringLiteral("start/MyHomePage.qml"));
    m_rig->screens->add(ScreenId::DashBoard, testView(), [](AppContext &context, const QVariant &args) {
        const bool reload = args.value<DashBoardArgs>().reload;
        // The name carries the argument into the view, so "view-reloading" proves that the routing
        // passed reload as true.
        return new ProbeState(context, QVariantMap{{"name", reload ? "reloading" : "cached"}});
    });
    m_app->preferences.values.insert("username", "kasa@shop.ua");

    m_rig->shell.navigator().replaceAll(ScreenId::Start);

    // No polling here: with a stored user, the page has already moved on by the time replaceAll()
    // returns.
    QCOMPARE(topName(), "view-reloading");
    QCOMPARE(m_app->config.prefs(), &m_app->preferences);
}

TOVIRA_TEST_MAIN(TestQuickNavigator)
#include "tst_quickNavigator.moc"
