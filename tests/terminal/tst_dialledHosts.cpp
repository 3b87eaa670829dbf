// Guards the build that runs the tests: nothing it dials by itself may lie on the shop's network.
#include "settings/settings.h"
#include "support/testMain.h"

#include <QHostAddress>
#include <QTest>

using namespace tovira;

namespace {

bool isLoopback(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Names set aside for examples and tests, which no resolver answers for anyone.
bool isReservedName(const QString &host) {
    const QString name = host.toLower();
    for (const char *suffix : {".example", ".test", ".invalid", ".localhost"})
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    for (const char *domain : {"example.com", "example.net", "example.org"})
        if (name == QLatin1String(domain) || name.endsWith(QLatin1Char('.') + QLatin1String(domain)))
            return true;
    return false;
}

bool releaseBuild() {
    return QLatin1String(TOVIRA_BUILD_TYPE) == QLatin1String("Release");
}

} // namespace

class TestDialledHosts : public QObject {
    Q_OBJECT
private slots:
    void terminalIsOnLoopback() {
        if (releaseBuild())
            QSKIP("a release build carries the shop's terminal address; its tests start their own peers");
        const Settings settings = Settings::load();
        QVERIFY2(isLoopback(settings.terminalHost), qPrintable(settings.terminalHost));
    }

    // The web cabinet and the messenger are only handed to the browser, which tests replace.
    void dialledHostsAreLoopbackOrReserved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        const Settings settings = Settings::load();
        QTest::newRow("TOVIRA_API_BASE") << "TOVIRA_API_BASE" << settings.apiBase.host();
        QTest::newRow("TOVIRA_IMAGE_HOST") << "TOVIRA_IMAGE_HOST" << settings.imageHost.host();
        QTest::newRow("TOVIRA_STOCK_BASE") << "TOVIRA_STOCK_BASE" << settings.stockBase.host();
        QTest::newRow("TOVIRA_TERMINAL_HOST") << "TOVIRA_TERMINAL_HOST" << settings.terminalHost;
    }
    void dialledHostsAreLoopbackOrReserved() {
        QFETCH(QString, name);
        QFETCH(QString, host);
        if (releaseBuild())
            QSKIP("a release build carries the shop's own addresses");
        QVERIFY2(isLoopback(host) || isReservedName(host), qPrintable(name + QLatin1String(" = ") + host));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestDialledHosts)
#include "tst_dialledHosts.moc"
