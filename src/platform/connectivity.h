#pragma once
#include <QCoroTask>

namespace tovira {

enum class ConnectionType { None, Mobile, Wifi, Ethernet, Vpn, Bluetooth, Other, Unknown };

// Asks the platform what kind of link is up; it never contacts a server.
class Connectivity {
public:
    virtual ~Connectivity() = default;
    virtual QCoro::Task<ConnectionType> connectionType() = 0;
};

// QNetworkInformation; with no backend the answer is Unknown (counts as connected).
class SystemConnectivity final : public Connectivity {
public:
    QCoro::Task<ConnectionType> connectionType() override;
};

class FakeConnectivity final : public Connectivity {
public:
    QCoro::Task<ConnectionType> connectionType() override;
    ConnectionType type = ConnectionType::Wifi;
    int asked = 0;
};

} // namespace tovira
