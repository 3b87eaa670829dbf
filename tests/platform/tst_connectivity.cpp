// The production network check on this machine, whatever it has: Qt's network-information backend
// when one loads, none at all when the plugins are hidden (TOVIRA_HIDE_NETWORK_BACKENDS, set by CTest on
// a second run of this test).
#include "platform/connectivity.h"
#include "support/testMain.h"
#include "utils/outsideLinks.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QNetworkInformation>
#include <QTest>

using namespace tovira;

namespace {

// What the machine itself says, asked without the program's seam: false only for a link reported down.
bool machineSaysConnected() {
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true;
    const QNetworkInformation *info = QNetworkInformation::instance();
    return !info->supports(QNetworkInformation::Feature::Reachability) ||
           info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool backendsHidden() {
    return qEnvironmentVariableIsSet("TOVIRA_HIDE_NETWORK_BACKENDS");
}

} // namespace

class TestConnectivity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (backendsHidden()) {
            QCoreApplication::setLibraryPaths({});
            QVERIFY(QNetworkInformation::availableBackends().isEmpty());
        }
        qInfo() << "network-information backends:" << QNetworkInformation::availableBackends();
    }

    // Asked twice: the first call loads the backend, the second finds it loaded. Without any backend
    // (none on the machine, or hidden) the program cannot tell, and not knowing is not being offline.
    void answersAsTheMachineSays() {
        SystemConnectivity connectivity;
        for (int call = 0; call < 2; ++call) {
            const ConnectionType type = QCoro::waitFor(connectivity.connectionType());
            const bool connected = QCoro::waitFor(checkInternet(connectivity));
            QCOMPARE(connected, machineSaysConnected());
            QCOMPARE(type == ConnectionType::None, !connected);
            if (!QNetworkInformation::instance()) {
                QCOMPARE(type, ConnectionType::Unknown);
                QVERIFY(connected);
            }
        }
        if (backendsHidden())
            QVERIFY(!QNetworkInformation::instance());
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
