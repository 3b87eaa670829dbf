/*
 * Writes small settings files, points the TOVIRA_SETTINGS environment variable at them and checks
 * what Settings::load makes of the lines: plain values, a comma-separated list and a flag, with
 * absent keys keeping their compiled defaults. The variable belongs to the whole process, so it is
 * set just before a load and unset right after. The host checks read no file: they start from the
 * compiled defaults, replace one address and ask unsafeHostError about the result.
 */
#include "settings/settings.h"
#include "support/testMain.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

namespace {

// The settings with `lines` as the settings file.
Settings loadedWith(const QByteArray &lines) {
    // The folder and the file go when this function returns, so the load has to happen in here;
    // the returned Settings is all that remains.
    QTemporaryDir dir;
    const QString path = dir.filePath("tovira.ini");
    QFile file(path);
    // QVERIFY cannot be used here, because on failure it returns without a value and this function
    // returns Settings; qFatal ends the run instead.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(lines);
    // Closing flushes the buffered lines to disk, so that the load reads the whole file.
    file.close();
    qputenv("TOVIRA_SETTINGS", path.toUtf8());
    const Settings s = Settings::load();
    qunsetenv("TOVIRA_SETTINGS");
    return s;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void fileOverridesDefaults() {
        QTemporaryDir dir;
        const QString path = dir.filePath("tovira.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("TOVIRA_API_BASE=http://127.0.0.1:9000\nTOVIRA_SECRET=abc\nTOVIRA_TERMINAL_PORT=2001\n"
                   "TOVIRA_PRINTER=tcp://127.0.0.1:9100\nTOVIRA_PRINTER_PROFILE=generic-58\n"
                   "TOVIRA_TERMINAL_APP_SOCKET=till-7-acquiring\nTOVIRA_TRANSFER_IDLE_MS=1500\n");
        file.close();
        qputenv("TOVIRA_SETTINGS", path.toUtf8());
        const Settings s = Settings::load();
        // Unset before the comparisons, since a failing QCOMPARE returns at once and would leave
        // the variable pointing at a deleted file for the tests that follow.
        qunsetenv("TOVIRA_SETTINGS");
        QCOMPARE(s.apiBase, QUrl("http://127.0.0.1:9000"));
        QCOMPARE(s.secret, QByteArray("abc"));
        QCOMPARE(s.terminalPort, 2001);
        QCOMPARE(s.terminalAppSocket, QString("till-7-acquiring"));
        // The file does not name this setting, so the compiled value must survive beside the
        // overridden ones; requestTimeoutMs below is checked for the same reason.
        QCOMPARE(s.bridgePort, Settings::compiledDefaults().bridgePort);
        QCOMPARE(s.printer, QString("tcp://127.0.0.1:9100"));
        QCOMPARE(s.printerProfile, QString("generic-58"));
        QCOMPARE(s.transferIdleMs, 1500);
        QCOMPARE(s.requestTimeoutMs, Settings::compiledDefaults().requestTimeoutMs);
    }

    void bridgeOriginsFromFile_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("origins");
        const QStringList two{"http://127.0.0.1:8080", "https://till.example"};
        // The space after the comma must not end up in the second origin.
        QTest::newRow("a list") << QByteArray(
                                       "TOVIRA_BRIDGE_ORIGINS=http://127.0.0.1:8080, https://till.example\n")
                                << two;
        // The quotes are dropped from the value, and the comma inside them still separates two
        // origins.
        QTest::newRow("quoted")
            << QByteArray("TOVIRA_BRIDGE_ORIGINS=\"http://127.0.0.1:8080,https://till.example\"\n") << two;
        QTest::newRow("one") << QByteArray("TOVIRA_BRIDGE_ORIGINS=https://till.example\n")
                             << QStringList{"https://till.example"};
        // A key with nothing after the equals sign gives an empty list, not a list holding one
        // empty string.
        QTest::newRow("emptied") << QByteArray("TOVIRA_BRIDGE_ORIGINS=\n") << QStringList();
        QTest::newRow("compiled default: none") << QByteArray() << QStringList();
    }
    void bridgeOriginsFromFile() {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, origins);
        QCOMPARE(loadedWith(line).bridgeOrigins, origins);
    }

    void fullScreenFromFile_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("true") << QByteArray("TOVIRA_FULLSCREEN=true\n") << true;
        // The word is matched whatever its case.
        QTest::newRow("TRUE") << QByteArray("TOVIRA_FULLSCREEN=TRUE\n") << true;
        QTest::newRow("1") << QByteArray("TOVIRA_FULLSCREEN=1\n") << true;
        QTest::newRow("false") << QByteArray("TOVIRA_FULLSCREEN=false\n") << false;
        // Text that is not recognised turns the flag off rather than stopping the load.
        QTest::newRow("anything else") << QByteArray("TOVIRA_FULLSCREEN=yes please\n") << false;
        QTest::newRow("not set") << QByteArray() << false;
    }
    void fullScreenFromFile() {
        QFETCH(QByteArray, line);
        QFETCH(bool, fullScreen);
        QCOMPARE(loadedWith(line).fullScreen, fullScreen);
    }

    // Every host the till dials must be safe, not only the back office's; the message names the one
    // that is not.
    void hostSafety_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << "TOVIRA_API_BASE"
                               << "https://api.shop.ua" << true;
        QTest::newRow("loopback http") << "TOVIRA_API_BASE"
                                       << "http://127.0.0.1:8765" << true;
        QTest::newRow("localhost http") << "TOVIRA_API_BASE"
                                        << "http://localhost:8765" << true;
        QTest::newRow("ipv6 loopback") << "TOVIRA_API_BASE"
                                       << "http://[::1]:8765" << true;
        // Plain http passes for loopback only; an address on the local network is refused just
        // like a public one.
        QTest::newRow("lan http") << "TOVIRA_API_BASE"
                                  << "http://192.168.0.10" << false;
        QTest::newRow("public http") << "TOVIRA_API_BASE"
                                     << "http://api.shop.ua" << false;
        // QUrl reads this text as a relative path, so it has neither a scheme nor a host.
        QTest::newRow("no scheme") << "TOVIRA_API_BASE"
                                   << "api.shop.ua" << false;
        // A loopback address does not excuse a scheme other than http or https.
        QTest::newRow("ftp") << "TOVIRA_API_BASE"
                             << "ftp://127.0.0.1" << false;
        QTest::newRow("stock loopback http") << "TOVIRA_STOCK_BASE"
                                             << "http://127.0.0.1:8765" << true;
        QTest::newRow("stock lan http") << "TOVIRA_STOCK_BASE"
                                        << "http://192.168.0.10" << false;
        QTest::newRow("pictures public http") << "TOVIRA_IMAGE_HOST"
                                              << "http://img.shop.ua" << false;
        QTest::newRow("pictures https") << "TOVIRA_IMAGE_HOST"
                                        << "https://img.shop.ua" << true;
        QTest::newRow("cabinet no scheme") << "TOVIRA_CABINET_URL"
                                           << "my.shop.ua" << false;
        QTest::newRow("cabinet localhost http") << "TOVIRA_CABINET_URL"
                                                << "http://localhost:8765" << true;
        QTest::newRow("chat lan http") << "TOVIRA_CHAT_HOST"
                                       << "http://10.0.0.7" << false;
        // The https scheme alone is not enough: the address must also name a host.
        QTest::newRow("chat https without host") << "TOVIRA_CHAT_HOST"
                                                 << "https://" << false;
    }
    void hostSafety() {
        QFETCH(QString, setting);
        QFETCH(QString, address);
        QFETCH(bool, safe);
        Settings s = Settings::compiledDefaults();
        // All five hosts get an acceptable address first, so that only the one replaced below can
        // cause an error, whatever the compiled defaults hold.
        s.apiBase = s.cabinetUrl = s.imageHost = s.stockBase = s.chatHost = QUrl("https://ok.example");
        // Maps a setting's name to the member it fills. A new row must use one of these names:
        // value() returns a null member pointer for an unknown key, and writing through that is
        // undefined.
        const QHash<QString, QUrl Settings::*> hosts{
            {"TOVIRA_API_BASE", &Settings::apiBase},     {"TOVIRA_CABINET_URL", &Settings::cabinetUrl},
            {"TOVIRA_IMAGE_HOST", &Settings::imageHost}, {"TOVIRA_STOCK_BASE", &Settings::stockBase},
            {"TOVIRA_CHAT_HOST", &Settings::chatHost},
        };
        s.*hosts.value(setting) = QUrl(address);
        const std::optional<QString> error = s.unsafeHostError();
        QCOMPARE(!error.has_value(), safe);
        // The space after the name makes the match exact, so a longer setting name with the same
        // beginning would not pass.
        if (error)
            QVERIFY2(error->startsWith(setting + " "), qPrintable(*error));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
