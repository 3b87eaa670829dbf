/*
 * Declares a check and a launch as coroutines, so a caller holding a UrlLauncher works alike with
 * the desktop and with the recording class.
 */
#pragma once
#include <QCoroTask>
#include <QList>
#include <QUrl>

namespace tovira {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
    virtual QCoro::Task<void> launch(QUrl url) = 0;
};

// QDesktopServices::openUrl.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<void> launch(QUrl url) override;
};

// Records every address it is asked to open.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<void> launch(QUrl url) override;
    QList<QUrl> launched;
    // False makes canLaunch() answer no; launch() does not look at it and still records.
    bool launchable = true;
};

} // namespace tovira
