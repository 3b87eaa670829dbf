/*
 * Asks the platform services for connectivity and for opening addresses; makeCall goes through
 * launchURL and so through its scheme check.
 */
#include "utils/outsideLinks.h"

#include <QDebug>
#include <QUrl>

namespace tovira {

namespace {
bool isOpenableScheme(const QUrl &url) {
    const QString scheme = url.scheme();
    return scheme == u"https" || scheme == u"http" || scheme == u"tel";
}
} // namespace

QCoro::Task<bool> checkInternet(Connectivity &connectivity) {
    co_return co_await connectivity.connectionType() != ConnectionType::None;
}

QCoro::Task<void> launchURL(UrlLauncher &launcher, QString address) {
    const QUrl url(address);
    if (!isOpenableScheme(url)) {
        // Logs the scheme alone, not the address.
        qWarning() << "Not opening an address of scheme" << url.scheme();
        co_return;
    }
    if (co_await launcher.canLaunch(url))
        co_await launcher.launch(url);
}

QCoro::Task<void> makeCall(UrlLauncher &launcher, QString number) {
    co_await launchURL(launcher, QStringLiteral("tel:") + number);
}

} // namespace tovira
