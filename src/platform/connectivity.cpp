/*
 * Tells what kind of link is up from Qt's network information, ruling out a missing backend and a
 * lost connection before it names the transport; a second form returns a preset type and counts
 * the questions.
 */
#include "platform/connectivity.h"

#include <QNetworkInformation>

namespace tovira {

namespace {
ConnectionType fromTransport(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectionType::Ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectionType::Mobile;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectionType::Wifi;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectionType::Bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        return ConnectionType::Other;
    }
    // Reached only by a value outside the cases above; the platform's own Unknown medium becomes
    // Other instead.
    return ConnectionType::Unknown;
}
} // namespace

QCoro::Task<ConnectionType> SystemConnectivity::connectionType() {
    // No backend on this platform: we cannot tell, and unknown is not "none".
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        co_return ConnectionType::Unknown;
    const auto *info = QNetworkInformation::instance();
    // Without this feature a lost link could not be told from a live one, so the transport is not
    // asked.
    if (!info->supports(QNetworkInformation::Feature::Reachability))
        co_return ConnectionType::Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        co_return ConnectionType::None;
    case QNetworkInformation::Reachability::Unknown:
        co_return ConnectionType::Unknown;
    // Local, Site and Online all count as a link, even where the internet is out of reach.
    default:
        break;
    }
    co_return fromTransport(info->transportMedium());
}

QCoro::Task<ConnectionType> FakeConnectivity::connectionType() {
    ++asked;
    co_return type;
}

} // namespace tovira
