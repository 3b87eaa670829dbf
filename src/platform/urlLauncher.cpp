/*
 * Two ways to open an address behind one asynchronous interface: one hands it to the desktop, the
 * other appends it to a list and answers from a flag.
 */
#include "platform/urlLauncher.h"

#include <QDesktopServices>

namespace tovira {

QCoro::Task<bool> DesktopUrlLauncher::canLaunch(QUrl url) {
    co_return url.isValid() && !url.scheme().isEmpty();
}

QCoro::Task<void> DesktopUrlLauncher::launch(QUrl url) {
    QDesktopServices::openUrl(url);
    co_return;
}

QCoro::Task<bool> RecordingUrlLauncher::canLaunch(QUrl) {
    co_return launchable;
}

QCoro::Task<void> RecordingUrlLauncher::launch(QUrl url) {
    launched.append(url);
    co_return;
}

} // namespace tovira
