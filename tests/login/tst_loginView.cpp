// The real sign-in view in the real main window, driven by objectName with keys and taps, against the
// local back office. The dashboard is a stand-in that records what it was opened with.
#include "common/screenArgs.h"
#include "common/shell.h"
#include "fixtures/loginFixture.h"
#include "fixtures/viewRig.h"
#include "login/loginState.h"
#include "screens.h"
#include "support/quickItems.h"
#include "support/testMain.h"

#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;
using namespace tovira::test;
using backoffice::Failure;

namespace {

// Notes, each time the overlay shows, whether it covers the whole window and takes its input.
class OverlayWatch : public QObject {
    Q_OBJECT
public:
    OverlayWatch(QObject *overlay, const QQuickWindow *window)
        : m_overlay(overlay)
        , m_window(window) {
        connect(overlay, SIGNAL(visibleChanged()), this, SLOT(visibilityChanged()));
    }

    QList<bool> coveringShows;

private slots:
    void visibilityChanged() {
        if (!m_overlay->property("visible").toBool())
            return;
        const QSizeF covered(m_overlay->property("width").toReal(), m_overlay->property("height").toReal());
        coveringShows.append(covered == QSizeF(m_window->size()) && m_overlay->property("modal").toBool() &&
                             m_overlay->property("x").toReal() == 0 &&
                             m_overlay->property("y").toReal() == 0);
    }

private:
    QObject *m_overlay;
    const QQuickWindow *m_window;
};

} // namespace

class TestLoginView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typedAccountOpensTheDashboard();
    void confirmingThePasswordSignsIn();
    void progressCirclesFollowTheSignIns();
    void overlayCoversTheScreenOnlyOnceSignedIn_data();
    void overlayCoversTheScreenOnlyOnceSignedIn();

private:
    QQuickItem *item(const char *objectName) const;
    LoginState *state() const;
    void tap(const char *objectName);
    void typeInto(const char *field, const QString &text);
    void type(const QString &text);

    std::unique_ptr<LoginFixture> m_fixture;
    std::unique_ptr<ViewRig> m_rig;
    QList<DashBoardArgs> m_dashBoardArgs;
};

void TestLoginView::init() {
    m_fixture = std::make_unique<LoginFixture>();
    QVERIFY(m_fixture->listening());
    m_rig = std::make_unique<ViewRig>();
    QString errors;
    QVERIFY2(m_rig->load(errors), qPrintable(errors));

    ScreenRegistry screens = productionScreens();
    m_dashBoardArgs.clear();
    screens.add(ScreenId::DashBoard, QUrl::fromLocalFile(QStringLiteral(TESTS_DIR "/DashBoardStandIn.qml")),
                [this](AppContext &, const QVariant &args) {
                    m_dashBoardArgs.append(args.value<DashBoardArgs>());
                    return new QObject;
                });
    // The real navigator; dialogs are recorded.
    AppFixture &app = m_fixture->app;
    m_rig->attach(std::move(screens), app.withSeams(m_rig->shell.navigator(), app.dialogs));
    QVERIFY(QTest::qWaitForWindowActive(m_rig->shell.window()));

    m_rig->shell.navigator().replaceAll(ScreenId::Login);
    QVERIFY(state());
    QTRY_VERIFY(!m_rig->shell.stack()->property("busy").toBool());
}

void TestLoginView::cleanup() {
    m_rig.reset();
    m_fixture.reset();
}

// The item of that name shown in the window; the views hang in the stack's visual tree only.
QQuickItem *TestLoginView::item(const char *objectName) const {
    return findItem(m_rig->shell.window()->contentItem(), QString::fromLatin1(objectName));
}

LoginState *TestLoginView::state() const {
    QQuickItem *view = m_rig->shell.navigator().currentView();
    return view ? qobject_cast<LoginState *>(view->property("state").value<QObject *>()) : nullptr;
}

void TestLoginView::tap(const char *objectName) {
    QQuickItem *target = item(objectName);
    QVERIFY2(target && target->isVisible(), objectName);
    clickCentre(m_rig->shell.window(), *target);
}

void TestLoginView::typeInto(const char *field, const QString &text) {
    tap(field);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(item(field)->hasActiveFocus());
    type(text);
}

// Key by key into the focused field; QTest types whole texts into widgets only.
void TestLoginView::type(const QString &text) {
    for (const char key : text.toLatin1())
        QTest::keyClick(m_rig->shell.window(), key);
}

void TestLoginView::typedAccountOpensTheDashboard() {
    const Settings &settings = m_fixture->app.settings;
    typeInto("emailField", settings.demoEmail);
    typeInto("passwordField", settings.demoPassword);
    QCOMPARE(state()->email(), settings.demoEmail);
    QCOMPARE(state()->password(), settings.demoPassword);
    // The password field shows no character of the password.
    QVERIFY(!item("passwordField")->property("displayText").toString().contains(settings.demoPassword));

    tap("loginButton");

    QTRY_VERIFY(item("dashBoardStandIn"));
    QTRY_VERIFY(!item("emailField"));
    QCOMPARE(m_rig->shell.navigator().depth(), 1);
    QCOMPARE(m_dashBoardArgs, QList<DashBoardArgs>{DashBoardArgs{.reload = true}});
    QVERIFY(m_fixture->app.dialogs.shown.isEmpty());
    QCOMPARE(m_fixture->app.preferences.values.value("username"), settings.demoEmail);
}

// Enter in the e-mail field only moves on to the password; Enter there signs in.
void TestLoginView::confirmingThePasswordSignsIn() {
    AppFixture &app = m_fixture->app;
    typeInto("emailField", app.settings.demoEmail);
    QTest::keyClick(m_rig->shell.window(), Qt::Key_Return);
    QTRY_VERIFY(item("passwordField")->hasActiveFocus());
    QCOMPARE(app.connectivity.asked, 0);

    type(QStringLiteral("0000"));
    QTest::keyClick(m_rig->shell.window(), Qt::Key_Return);

    QTRY_COMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().title, QStringLiteral("Помилка авторизації."));
    QCOMPARE(app.dialogs.shown.first().message, QStringLiteral("Не вірний логін чи пароль"));
    // The screen stays with what was typed.
    QCOMPARE(item("emailField")->property("text").toString(), app.settings.demoEmail);
    QCOMPARE(item("passwordField")->property("text").toString(), QStringLiteral("0000"));
    QVERIFY(app.navigator.steps.isEmpty());
    QVERIFY(m_dashBoardArgs.isEmpty());
}

// Each button shows its progress circle while its own sign-in runs.
void TestLoginView::progressCirclesFollowTheSignIns() {
    AppFixture &app = m_fixture->app;
    // With a key already on the device both sign-ins go straight to the back office, which holds them back.
    QCoro::waitFor(app.api.getAuthKey(app.preferences));
    m_fixture->server.failNext(QStringLiteral("users/account_login"), Failure::delay(300), 2);
    m_fixture->server.failNext(QStringLiteral("users/get_user_by_token"), Failure::delay(1500));

    tap("testButton");
    QTRY_VERIFY(item("testFace")->property("busy").toBool());
    QVERIFY(!item("loginFace")->property("busy").toBool());
    tap("loginButton");
    QTRY_VERIFY(item("loginFace")->property("busy").toBool());
    QVERIFY(item("testFace")->property("busy").toBool());

    // The typed fields are empty: that sign-in is refused while the demonstration one loads its user.
    QTRY_COMPARE(app.dialogs.shown.size(), 1);
    QVERIFY(!item("loginFace")->property("busy").toBool());
    QVERIFY(item("testFace")->property("busy").toBool());
    QTRY_VERIFY(item("dashBoardStandIn"));
}

void TestLoginView::overlayCoversTheScreenOnlyOnceSignedIn_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("signsIn");
    QTest::newRow("signed in") << "users/get_user_by_token" << true;
    QTest::newRow("refused") << "users/account_login" << false;
}

// While the back office holds the answer the screen takes taps (the overlay is down); a successful
// answer raises the overlay over the whole window until the dashboard has taken the screen's place,
// a refusal never does.
void TestLoginView::overlayCoversTheScreenOnlyOnceSignedIn() {
    QFETCH(QString, held);
    QFETCH(bool, signsIn);
    AppFixture &app = m_fixture->app;
    QCoro::waitFor(app.api.getAuthKey(app.preferences));
    const QPointer<QObject> overlay =
        m_rig->shell.navigator().currentView()->findChild<QObject *>(QStringLiteral("signedInOverlay"));
    QVERIFY(overlay);
    OverlayWatch watch(overlay, m_rig->shell.window());
    m_fixture->server.failNext(held, Failure::delay(1500));

    // The typed fields are empty: only the demonstration account signs in.
    tap(signsIn ? "testButton" : "loginButton");
    QTRY_VERIFY(state()->testInProgress() || state()->loginInProgress());
    QVERIFY(!overlay->property("visible").toBool());
    tap("registrationButton");
    QTRY_COMPARE(app.urlLauncher.launched.size(), 1);
    QVERIFY(state()->testInProgress() || state()->loginInProgress());

    if (signsIn) {
        QTRY_VERIFY(item("dashBoardStandIn"));
        QTRY_VERIFY(!item("emailField"));
        QCOMPARE(watch.coveringShows, QList<bool>{true});
        QVERIFY(!overlay || !overlay->property("visible").toBool());
        return;
    }
    QTRY_COMPARE(app.dialogs.shown.size(), 1);
    QVERIFY(!state()->loginInProgress());
    QVERIFY(watch.coveringShows.isEmpty());
    QVERIFY(!overlay->property("visible").toBool());
}

TOVIRA_TEST_MAIN(TestLoginView)
#include "tst_loginView.moc"
