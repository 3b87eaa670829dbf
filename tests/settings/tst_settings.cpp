#include "settings.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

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
        qunsetenv("TOVIRA_SETTINGS");
        QCOMPARE(s.apiBase, QUrl("http://127.0.0.1:9000"));
        QCOMPARE(s.secret, QByteArray("abc"));
        QCOMPARE(s.terminalPort, 2001);
        QCOMPARE(s.terminalAppSocket, QString("till-7-acquiring"));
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
        QTest::newRow("a list") << QByteArray(
                                       "TOVIRA_BRIDGE_ORIGINS=http://127.0.0.1:8080, https://till.example\n")
                                << two;
        QTest::newRow("quoted")
            << QByteArray("TOVIRA_BRIDGE_ORIGINS=\"http://127.0.0.1:8080,https://till.example\"\n") << two;
        QTest::newRow("one") << QByteArray("TOVIRA_BRIDGE_ORIGINS=https://till.example\n")
                             << QStringList{"https://till.example"};
        QTest::newRow("emptied") << QByteArray("TOVIRA_BRIDGE_ORIGINS=\n") << QStringList();
        QTest::newRow("compiled default: none") << QByteArray() << QStringList();
    }
    void bridgeOriginsFromFile() {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, origins);
        QTemporaryDir dir;
        const QString path = dir.filePath("tovira.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(line);
        file.close();
        qputenv("TOVIRA_SETTINGS", path.toUtf8());
        const Settings s = Settings::load();
        qunsetenv("TOVIRA_SETTINGS");
        QCOMPARE(s.bridgeOrigins, origins);
    }

    void hostSafety_data() {
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << "https://api.shop.ua" << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:8765" << true;
        QTest::newRow("localhost http") << "http://localhost:8765" << true;
        QTest::newRow("ipv6 loopback") << "http://[::1]:8765" << true;
        QTest::newRow("lan http") << "http://192.168.0.10" << false;
        QTest::newRow("public http") << "http://api.shop.ua" << false;
        QTest::newRow("no scheme") << "api.shop.ua" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
    }
    void hostSafety() {
        QFETCH(QString, apiBase);
        QFETCH(bool, safe);
        Settings s = Settings::compiledDefaults();
        s.cabinetUrl = s.imageHost = s.stockBase = s.chatHost = QUrl("https://ok.example");
        s.apiBase = QUrl(apiBase);
        QCOMPARE(!s.unsafeHostError().has_value(), safe);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
