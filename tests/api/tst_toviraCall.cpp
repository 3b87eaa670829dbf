// tovira-call run as a child process against a scripted back office, with its own settings file and
// a private home folder holding the preferences store.
#include "api/hs256Check.h"
#include "support/scriptedHttpServer.h"
#include "support/testMain.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira::test;

// Lets a ScriptedResponse travel through the QVariant cells of a data table. The macro has to
// stand outside any namespace and ahead of the first addColumn or QFETCH of this type.
Q_DECLARE_METATYPE(tovira::test::ScriptedResponse)

namespace {

// Written to the child's settings and used again to verify its token, so both sides must read this
// one constant.
const QByteArray secret = "clt6karccs1ges7osuusg9lubu3168";

struct Run {
    // Stays -1 for a child that crashed, which can't be mistaken for the 0 and 1 the tests expect.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class CallFixture {
public:
    ScriptedHttpServer server;
    QTemporaryDir home;

    // Writes the settings at once, so run() works on a fresh fixture. A test that needs another
    // address calls writeSettings() again before run().
    CallFixture() { writeSettings(server.baseUrl().toString()); }

    void writeSettings(const QString &apiBase) {
        // QSettings writes its changes out when destroyed, so the file is complete once this
        // function returns and the child can read it.
        QSettings ini(settingsPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("TOVIRA_API_BASE"), apiBase);
        ini.setValue(QStringLiteral("TOVIRA_SECRET"), QString::fromLatin1(secret));
    }

    // Where the cash register keeps its preferences under this home folder.
    void storeAuthKey(const QString &key) {
        // The path starts with "config", the folder run() hands over as XDG_CONFIG_HOME. Change
        // one and the child no longer finds the key.
        QDir().mkpath(home.filePath(QStringLiteral("config/Tovira/tovira")));
        QSettings prefs(home.filePath(QStringLiteral("config/Tovira/tovira/preferences.ini")),
                        QSettings::IniFormat);
        prefs.setValue(QStringLiteral("authKey"), key);
    }

    Run run(const QStringList &args) {
        QProcess process;
        // Starts from the parent's environment, so the child keeps whatever it needs to load and
        // run. The three inserts then replace what would lead it to the real user's files.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVIRA_SETTINGS"), settingsPath());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        // Set up before start(), so a child that ends quickly can't finish unseen.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(TOVIRA_CALL_PATH), args);
        // The scripted server lives in this process: keep the event loop turning while waiting.
        if (!finished.wait(30000))
            process.kill();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

private:
    QString settingsPath() const { return home.filePath(QStringLiteral("tovira.ini")); }
};

} // namespace

// Each test builds a fresh CallFixture, queues an answer where one is needed, runs the program
// once and then looks at its exit code, its two output streams and the requests the server
// recorded.
class TestToviraCall : public QObject {
    Q_OBJECT
private slots:
    void printsTheAnswerOrWhyNot_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("errHas");

        const QStringList shift{QStringLiteral("rro/shift")};
        const auto json = &ScriptedResponse::json;
        // "z" comes before "a" in both texts and the Cyrillic letter stays as it is: the answer
        // must be printed unsorted and unescaped, with one newline added.
        QTest::newRow("accepted") << shift << json(R"({"status":"ok","data":{"z":1,"a":[1,"т"]}})", 200) << 0
                                  << QByteArray(R"({"status":"ok","data":{"z":1,"a":[1,"т"]}})"
                                                "\n")
                                  << QString();
        // The HTTP status is 200 here, so the failure must be read from the "status" member, and
        // its message goes to the error stream.
        QTest::newRow("refused") << shift << json(R"({"status":"error","message":"nope"})", 200) << 1
                                 << QByteArray() << "api: nope";
        QTest::newRow("server error") << shift << json("{}", 500) << 1 << QByteArray() << "no response";
        QTest::newRow("not JSON") << shift << json("<html/>", 200) << 1 << QByteArray()
                                  << "not a JSON object";
        QTest::newRow("unreachable") << shift << ScriptedResponse::hangUp() << 1 << QByteArray()
                                     << "unreachable";
        // The second argument is the parameter text. The expected error speaks of that text and
        // not of a server answer.
        QTest::newRow("bad parameters") << QStringList{QStringLiteral("rro/shift"), QStringLiteral("{oops")}
                                        << ScriptedResponse() << 1 << QByteArray() << "not valid JSON";
        QTest::newRow("no path") << QStringList() << ScriptedResponse() << 1 << QByteArray() << "usage";
    }
    void printsTheAnswerOrWhyNot() {
        QFETCH(QStringList, args);
        QFETCH(ScriptedResponse, response);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QString, errHas);

        CallFixture f;
        f.storeAuthKey(QStringLiteral("KEY-1"));
        // Queued before run(), because the child asks for it while run() is still waiting.
        f.server.enqueue(response);
        const Run run = f.run(args);

        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        // errHas is a fragment, not the whole text. The empty one of the "accepted" row is
        // contained in any output, so that row puts no condition on the error stream.
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(errHas), run.err.constData());
        const QByteArray printed = run.out + run.err;
        QVERIFY(!printed.contains(secret));
        // The middle of the token's three dotted parts holds the claims: "aa.bb.cc" gives "bb". It
        // must not be printed either. A request without "j" would give an empty part, which any
        // output contains, so the test would fail on it too.
        for (const RecordedRequest &request : f.server.requests())
            QVERIFY(
                !printed.contains(request.queryValue(QStringLiteral("j")).section(u'.', 1, 1).toLatin1()));
    }

    void signsWithTheStoredKey_data() {
        QTest::addColumn<QString>("storedKey"); // null: none stored
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("claimsStart");
        QTest::addColumn<QByteArray>("claimsEnd");

        // The parameters are given as b, a and expected as a, b. The claims are compared at their
        // start and end, and what lies between is left unchecked.
        QTest::newRow("key and sorted parameters")
            << QStringLiteral("KEY-1")
            << QStringList{QStringLiteral("users/get_user_by_token"), QStringLiteral(R"({"b":"1","a":"2"})")}
            << QByteArray(R"({"auth_key":"KEY-1",)") << QByteArray(R"(,"q":{"a":"2","b":"1"}})");
        // A null key skips storeAuthKey(), and the claim must then be a JSON null, not an empty
        // text. With no second argument "q" must be an empty object.
        QTest::newRow("no key, no parameters")
            << QString() << QStringList{QStringLiteral("users/incert_users")}
            << QByteArray(R"({"auth_key":null,)") << QByteArray(R"(,"q":{}})");
    }
    void signsWithTheStoredKey() {
        QFETCH(QString, storedKey);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, claimsStart);
        QFETCH(QByteArray, claimsEnd);

        CallFixture f;
        if (!storedKey.isNull())
            f.storeAuthKey(storedKey);
        f.server.enqueueJson(R"({"status":"ok"})");
        QCOMPARE(f.run(args).exitCode, 0);

        // Ends the test when nothing was sent, so first() below is not called on an empty list.
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(f.server.requests().first().path, QStringLiteral("/1.0/") + args.first());
        const auto token =
            verifyHs256(f.server.requests().first().queryValue(QStringLiteral("j")).toLatin1(), secret);
        QVERIFY(token);
        QVERIFY2(token->claims.startsWith(claimsStart), token->claims.constData());
        QVERIFY2(token->claims.endsWith(claimsEnd), token->claims.constData());
    }

    void refusesAnUnsafeHost() {
        CallFixture f;
        // Replaces the scripted server's address with a plain http one on a named host. The child
        // must stop with an error that mentions https and leaves the secret out.
        f.writeSettings(QStringLiteral("http://api.example.com"));
        const Run run = f.run({QStringLiteral("rro/shift")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("https"), run.err.constData());
        QVERIFY(!run.err.contains(secret));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestToviraCall)
#include "tst_toviraCall.moc"
