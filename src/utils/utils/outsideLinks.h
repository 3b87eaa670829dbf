#pragma once
#include "platform/connectivity.h"
#include "platform/urlLauncher.h"

#include <QCoroTask>
#include <QString>

namespace tovira {

// Whether some network link is up. It does not contact a server: Wi-Fi without Internet still counts,
// and so does a link of unknown kind; only "none" is false.
QCoro::Task<bool> checkInternet(Connectivity &connectivity);

// Opens an address in the application that handles it (web pages in the browser) when there is one;
// otherwise nothing happens. Only web pages and phone numbers are opened: addresses also come from the
// back office, and another scheme (file:, a custom handler) could start a local program.
QCoro::Task<void> launchURL(UrlLauncher &launcher, QString address);

// Dials "tel:" followed by the number exactly as given.
QCoro::Task<void> makeCall(UrlLauncher &launcher, QString number);

} // namespace tovira
