// The sign-in screen's state against the local back office over real HTTP, with the navigator, dialogs and
// connectivity doubles.
#include "common/screenArgs.h"
#include "fixtures/loginFixture.h"
#include "login/loginState.h"
#include "support/scriptedHttpServer.h"
#include "support/testMain.h"

#include <QCoroTask>
#include <QTest>
#include <memory>

using namespace tovira;
using backoffice::Failure;
using Account = LoginState::Account;
using Move = RecordingNavigator::Move;

// Lets the test tables hold an Account in a column and QFETCH take it out again.
Q_DECLARE_METATYPE(Account)

namespace {

// Title of the error dialog for failed sign-ins; `refused` is the message below it when the
// account is not accepted.
const QString signInError = QStringLiteral("Помилка авторизації.");
const QString refused = QStringLiteral("Не вірний логін чи пароль");
const QString typedEmail = QStringLiteral("kasa@shop.ua");
const QString typedPassword = QStringLiteral("typed-секрет");

// A failure to set up in the back office before the sign-in starts. A default one has an empty
// operation and leaves the back office to answer normally.
struct Armed {
    QString operation; // empty: nothing fails
    Failure failure;
};

// Each account has its own progress flag; this picks the one that belongs to `account`.
bool inProgress(const LoginState &state, Account account) {
    return account == Account::Typed ? state.loginInProgress() : state.testInProgress();
}

} // namespace

// Has to stand at global scope and after the complete struct, as it specialises a Qt template for
// it.
Q_DECLARE_METATYPE(Armed)

class TestLoginState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsTheSignInResult_data();
    void showsTheSignInResult();
    void silentBackOfficeIsAConnectionFailure();
    void refusalWithOtherDataShowsItsMessage();
    void offlineSendsNothing_data();
    void offlineSendsNothing();
    void withoutAStoreSendsNothing();
    void unwritableStoreIsASignInError();
    void twoSignInsSideBySide();
    void answerAfterTheScreenIsGoneChangesNothing();
    void registrationOpensTheCabinet_data();
    void registrationOpensTheCabinet();

private:
    // Checks the state after a sign-in that ended with the error dialog `message`.
    void verifyFailedWith(const QString &title, const QString &message);

    std::unique_ptr<LoginFixture> m_fixture;
    std::unique_ptr<LoginState> m_state;
};

// Runs before each test and each data row, so a failure armed or a user name stored by one row
// cannot reach the next. The typed texts are set here so that tests can show they survive the
// sign-in.
void TestLoginState::init() {
    m_fixture = std::make_unique<LoginFixture>();
    QVERIFY(m_fixture->listening());
    m_state = std::make_unique<LoginState>(m_fixture->app.context);
    m_state->setEmail(typedEmail);
    m_state->setPassword(typedPassword);
}

// The state goes before the fixture, because it was built on the fixture's context.
void TestLoginState::cleanup() {
    m_state.reset();
    m_fixture.reset();
}

// The failing checks in here return only from this helper, not from the test that called it, so
// checks placed after the call still run.
void TestLoginState::verifyFailedWith(const QString &title, const QString &message) {
    AppFixture &app = m_fixture->app;
    QCOMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().title, title);
    QCOMPARE(app.dialogs.shown.first().message, message);
    QVERIFY(!app.dialogs.shown.first().twoButtons);
    QVERIFY(app.navigator.steps.isEmpty());
    QVERIFY(!m_state->loginInProgress());
    QVERIFY(!m_state->testInProgress());
    QVERIFY(!m_state->signedIn());
    // Only the user name is looked for: a sign-in that fails late may already have left an
    // authorisation key in the store.
    QVERIFY(!app.preferences.values.contains("username"));
}

// `result` is "1" for a successful sign-in and otherwise the message expected in the error dialog.
// `email` and `password` are what the fields hold, also in the demo rows, where they must not be
// used.
void TestLoginState::showsTheSignInResult_data() {
    QTest::addColumn<Account>("account");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Armed>("armed");
    QTest::addColumn<QString>("result");

    // These have to be the accounts the back office was seeded with, or the successful rows would
    // be refused.
    const Settings settings = fixtures::demoShopSettings();
    const QString demo = settings.demoEmail;
    const QString demoPassword = settings.demoPassword;
    const Armed nothing;
    const QString signedIn = QStringLiteral("1");
    const QString noKey = QStringLiteral("Не вдалось підключитись ключ авторизації");
    const QString noUser = QStringLiteral("Помилка отримання даних користувача.");
    const Failure http500{Failure::Kind::HttpError};

    QTest::newRow("typed account") << Account::Typed << demo << demoPassword << nothing << signedIn;
    // The fields hold a different account; signing in as the demo account regardless shows that
    // they are ignored.
    QTest::newRow("demo account") << Account::Demo << typedEmail << typedPassword << nothing << signedIn;
    QTest::newRow("wrong password") << Account::Typed << demo << "1234" << nothing << refused;
    QTest::newRow("empty texts sent as they are") << Account::Typed << ""
                                                  << "" << nothing << refused;
    // With the space trimmed off this would be the valid demo account and give "1"; the refusal
    // shows that the text is left alone.
    QTest::newRow("e-mail not trimmed") << Account::Typed << demo + " " << demoPassword << nothing << refused;
    QTest::newRow("password not trimmed")
        << Account::Typed << demo << " " + demoPassword << nothing << refused;
    // The password is right, yet an account without a cash register is turned away with a message
    // of its own.
    QTest::newRow("no cash register") << Account::Typed << LoginFixture::noCashEmail << demoPassword
                                      << nothing << QStringLiteral("Нема доступу до жодної каси");
    // A new fixture has no key, so the sign-in must first obtain one. Failing that request ends it
    // with the key message for either account.
    QTest::newRow("no authorisation key")
        << Account::Typed << demo << demoPassword << Armed{"users/incert_users", http500} << noKey;
    QTest::newRow("demo without authorisation key")
        << Account::Demo << typedEmail << typedPassword << Armed{"users/incert_users", http500} << noKey;
    // An HTTP error, an error answer and a page that is not JSON all look like a wrong password to
    // the cashier. Only a back office that cannot be reached is reported differently, as
    // silentBackOfficeIsAConnectionFailure() checks.
    QTest::newRow("sign-in answered 500")
        << Account::Typed << demo << demoPassword << Armed{"users/account_login", http500} << refused;
    QTest::newRow("sign-in answered with an error")
        << Account::Demo << typedEmail << typedPassword
        << Armed{"users/account_login", Failure{Failure::Kind::ErrorWithMessage}} << refused;
    QTest::newRow("sign-in answered with a page")
        << Account::Typed << demo << demoPassword
        << Armed{"users/account_login", Failure{Failure::Kind::NotJson}} << refused;
    // Here the account has already been accepted and the later loading of the user fails. That
    // still counts as a failed sign-in, with no dashboard and no stored name.
    QTest::newRow("user not loaded") << Account::Typed << demo << demoPassword
                                     << Armed{"users/get_user_by_token", http500} << noUser;
    QTest::newRow("demo user not loaded")
        << Account::Demo << typedEmail << typedPassword
        << Armed{"users/get_user_by_token", Failure{Failure::Kind::ErrorWithoutMessage}} << noUser;
}

void TestLoginState::showsTheSignInResult() {
    QFETCH(Account, account);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(Armed, armed);
    QFETCH(QString, result);

    AppFixture &app = m_fixture->app;
    if (!armed.operation.isEmpty())
        m_fixture->server.failNext(armed.operation, armed.failure);
    m_state->setEmail(email);
    m_state->setPassword(password);

    // The coroutine runs at once up to its first wait, so the flag is already up when the call
    // returns. Keeping the task lets the test look at the flags before waiting for the end.
    auto signIn = m_state->signIn(account);
    QVERIFY(inProgress(*m_state, account));
    QVERIFY(!inProgress(*m_state, account == Account::Typed ? Account::Demo : Account::Typed));
    // Runs an event loop until the task ends; without one the HTTP answers would not be handled.
    QCoro::waitFor(std::move(signIn));

    // The typed texts stay as they were, whichever account signed in and however it ended.
    QCOMPARE(m_state->email(), email);
    QCOMPARE(m_state->password(), password);
    if (result != QLatin1String("1")) {
        verifyFailedWith(signInError, result);
        return;
    }
    QVERIFY(app.dialogs.shown.isEmpty());
    QVERIFY(m_state->signedIn());
    QVERIFY(!m_state->loginInProgress());
    QVERIFY(!m_state->testInProgress());
    QCOMPARE(app.navigator.steps.size(), 1);
    // Replacing the whole stack leaves no sign-in screen to go back to.
    QCOMPARE(app.navigator.steps.first().move, Move::ReplaceAll);
    QCOMPARE(app.navigator.steps.first().id, ScreenId::DashBoard);
    QCOMPARE(app.navigator.steps.first().args.value<DashBoardArgs>(), DashBoardArgs{.reload = true});
    // The demo sign-in stores the address from the settings, not the one in the field.
    const QString signedInAs = account == Account::Typed ? email : app.settings.demoEmail;
    QCOMPARE(app.preferences.values.value("username"), signedInAs);
}

// The client gives up after its time limit and the cashier learns that the back office could not be
// reached, with the reason after the fixed text.
void TestLoginState::silentBackOfficeIsAConnectionFailure() {
    // The time limit is fixed when the client's settings are made, hence a separate fixture. With
    // 300 ms against an answer held for 3000 ms the client gives up first; the default limit of
    // 10000 ms would let the answer through.
    LoginFixture impatient(300);
    QVERIFY(impatient.listening());
    AppFixture &app = impatient.app;
    impatient.server.failNext(QStringLiteral("users/account_login"), Failure::delay(3000));
    LoginState state(app.context);
    state.setEmail(typedEmail);
    state.setPassword(typedPassword);

    QCoro::waitFor(state.signIn(Account::Typed));

    QCOMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().title, signInError);
    const QString message = app.dialogs.shown.first().message;
    const QString prefix = QStringLiteral("Не вдалось підключитись. ");
    // The reason after the fixed text is not spelled out; it only has to be there.
    QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size(), qPrintable(message));
    QVERIFY(app.navigator.steps.isEmpty());
    QVERIFY(!state.loginInProgress());
    QVERIFY(!app.preferences.values.contains("username"));
}

// A back office that answers "ok" without the number 1 (here the text "1") refuses with its message. The
// local back office never answers so; a scripted one does, over the same real HTTP.
void TestLoginState::refusalWithOtherDataShowsItsMessage() {
    test::ScriptedHttpServer scripted;
    QVERIFY(scripted.isListening());
    Settings settings = fixtures::demoShopSettings();
    settings.apiBase = scripted.baseUrl();
    AppFixture app(settings);
    // No LoginFixture does this here. Without a store the sign-in would stop as in
    // withoutAStoreSendsNothing().
    app.config.setPrefs(&app.preferences);
    // With a key present no key request is sent, so the single scripted answer goes to the sign-in
    // itself. The request count below confirms it.
    app.api.authKey = QStringLiteral("k-17");
    // Status and message look like a proper answer; only the quotes around the 1 make it a
    // refusal.
    scripted.enqueueJson(R"({"status":"ok","data":"1","message":"Касу заблоковано"})");
    LoginState state(app.context);
    state.setEmail(typedEmail);
    state.setPassword(typedPassword);

    QCoro::waitFor(state.signIn(Account::Typed));

    QCOMPARE(scripted.requests().size(), 1);
    QCOMPARE(scripted.requests().first().path, QStringLiteral("/1.0/users/account_login"));
    QCOMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().title, signInError);
    // The message of the answer appears with "err" put directly in front of it, without a space.
    QCOMPARE(app.dialogs.shown.first().message, QStringLiteral("errКасу заблоковано"));
    QVERIFY(app.navigator.steps.isEmpty());
    QVERIFY(!state.loginInProgress());
    QVERIFY(!app.preferences.values.contains("username"));
}

void TestLoginState::offlineSendsNothing_data() {
    QTest::addColumn<Account>("account");
    QTest::newRow("Увійти") << Account::Typed;
    QTest::newRow("Тестувати") << Account::Demo;
}

void TestLoginState::offlineSendsNothing() {
    QFETCH(Account, account);
    AppFixture &app = m_fixture->app;
    app.connectivity.type = ConnectionType::None;

    QCoro::waitFor(m_state->signIn(account));

    // The connection is checked once per attempt, before anything is sent.
    QCOMPARE(app.connectivity.asked, 1);
    // The title says it all in this case: the message is empty.
    verifyFailedWith(QStringLiteral("Помилка мережі"), QString());
    // No key was asked for: the client has none and the store stays empty.
    QVERIFY(!app.api.authKey);
    QVERIFY(app.preferences.values.isEmpty());
    QCOMPARE(m_state->email(), typedEmail);
    QCOMPARE(m_state->password(), typedPassword);
}

// Start-up goes on to the sign-in screen when the store could not be opened; signing in then says so
// instead of reaching the back office.
void TestLoginState::withoutAStoreSendsNothing() {
    AppFixture &app = m_fixture->app;
    // Takes away the store that the fixture has set, as if opening it had failed.
    app.config.setPrefs(nullptr);

    QCoro::waitFor(m_state->signIn(Account::Demo));

    verifyFailedWith(signInError, QStringLiteral("Сховище налаштувань недоступне"));
    QVERIFY(!app.api.authKey);
}

// The back office has signed the cashier in, but the device cannot keep the user name: the next start
// would not know the cashier, so the sign-in fails, in the cashier's language like every other result.
void TestLoginState::unwritableStoreIsASignInError() {
    // The back office answers normally here, so the failing store is the only reason left for the
    // sign-in to fail.
    m_fixture->app.preferences.failWrites = true;
    QCoro::waitFor(m_state->signIn(Account::Demo));
    verifyFailedWith(signInError, QStringLiteral("Не вдалось зберегти ім'я користувача"));
}

// "Увійти" with a wrong password and "Тестувати" run at once. The back office holds back the first sign-in
// request it gets, so one ends while the other still runs: it clears only its own flag.
void TestLoginState::twoSignInsSideBySide() {
    AppFixture &app = m_fixture->app;
    // With the key fetched beforehand both sign-ins begin with users/account_login, so the delay
    // armed below falls on one of them and not on a wait for the key.
    QCoro::waitFor(app.api.getAuthKey(app.preferences));
    QVERIFY(app.api.authKey);
    m_fixture->server.failNext(QStringLiteral("users/account_login"), Failure::delay(1500));
    // The right address with a wrong password: the typed sign-in must end in a dialog, the demo
    // one in a step to the dashboard.
    m_state->setEmail(app.settings.demoEmail);
    m_state->setPassword(QStringLiteral("wrong"));

    // Neither task is waited for yet, so both are under way together and both flags are up.
    auto typed = m_state->signIn(Account::Typed);
    auto demo = m_state->signIn(Account::Demo);
    QVERIFY(m_state->loginInProgress());
    QVERIFY(m_state->testInProgress());

    // Each sign-in adds one to this sum, a refusal as a dialog and a success as a step. A sum of 1
    // is the moment when one has ended and the other, held for 1500 ms, has not.
    QTRY_COMPARE(app.dialogs.shown.size() + app.navigator.steps.size(), 1);
    const bool typedEndedFirst = !app.dialogs.shown.isEmpty();
    // Either order is accepted. If the dialog came first, the typed flag is down and the demo flag
    // up; if the dashboard came first, it is the reverse.
    QCOMPARE(m_state->loginInProgress(), !typedEndedFirst);
    QCOMPARE(m_state->testInProgress(), typedEndedFirst);

    // Both tasks must have ended before the final state is checked, whichever was held back.
    QCoro::waitFor(std::move(typed));
    QCoro::waitFor(std::move(demo));
    QVERIFY(!m_state->loginInProgress());
    QVERIFY(!m_state->testInProgress());
    QCOMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().message, refused);
    QCOMPARE(app.navigator.steps.size(), 1);
    QCOMPARE(app.navigator.steps.first().id, ScreenId::DashBoard);
    QCOMPARE(app.preferences.values.value("username"), app.settings.demoEmail);
}

// The cashier may leave the application while the back office thinks; the late answer finds no screen.
void TestLoginState::answerAfterTheScreenIsGoneChangesNothing() {
    AppFixture &app = m_fixture->app;
    // 300 ms is well inside the client's time limit, so what comes late is a real, successful
    // answer and not a timeout.
    m_fixture->server.failNext(QStringLiteral("users/account_login"), Failure::delay(300));
    auto signIn = m_state->signIn(Account::Demo);
    // The event loop has not run since signIn() was called, so the coroutine is still waiting when
    // its state is destroyed. From then on it must not touch the state; the task is held by the
    // local variable and can still be awaited.
    m_state.reset();

    QCoro::waitFor(std::move(signIn));

    QVERIFY(app.dialogs.shown.isEmpty());
    QVERIFY(app.navigator.steps.isEmpty());
}

// The address opened has exactly one slash before the fragment: one is added to a bare host, an
// existing one is not doubled, and a path is kept, so /office becomes /office/#signin-modal. The
// label names the host alone, without scheme, port or path.
void TestLoginState::registrationOpensTheCabinet_data() {
    QTest::addColumn<QString>("cabinet");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("opened");

    QTest::newRow("host") << "https://my.tovira.example"
                          << "Реєстрація на my.tovira.example"
                          << "https://my.tovira.example/#signin-modal";
    QTest::newRow("trailing slash") << "https://cabinet.shop.ua/"
                                    << "Реєстрація на cabinet.shop.ua"
                                    << "https://cabinet.shop.ua/#signin-modal";
    QTest::newRow("port and path") << "http://127.0.0.1:8765/office"
                                   << "Реєстрація на 127.0.0.1"
                                   << "http://127.0.0.1:8765/office/#signin-modal";
}

void TestLoginState::registrationOpensTheCabinet() {
    QFETCH(QString, cabinet);
    QFETCH(QString, label);
    QFETCH(QString, opened);
    // The cabinet's address comes from the settings given to the context, so each row builds its
    // own and leaves the one from init() aside.
    Settings settings = fixtures::offlineSettings();
    settings.cabinetUrl = QUrl(cabinet);
    AppFixture app(settings);
    LoginState state(app.context);

    QCOMPARE(state.registrationLabel(), label);
    state.openRegistration();

    // The launch is waited for, so the test does not depend on its happening within the call.
    QTRY_COMPARE(app.urlLauncher.launched.size(), 1);
    QCOMPARE(app.urlLauncher.launched.first(), QUrl(opened));
    QVERIFY(app.dialogs.shown.isEmpty());
    // Opening the registration page is no sign-in: neither progress circle may start.
    QVERIFY(!state.loginInProgress() && !state.testInProgress());
}

// The state is driven directly, without a view, so the test does without a GUI application.
TOVIRA_TEST_GUILESS_MAIN(TestLoginState)
#include "tst_loginState.moc"
