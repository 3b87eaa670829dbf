/*
 * Writes a window's width and height to an INI file and reads them back for a later window. Both
 * directions pass through the same range check, so a size outside 320x480 to 16384x16384 is
 * neither stored nor applied. restore() treats a missing or unusable size as none and leaves the
 * window as it was built.
 */
#include "platform/windowPlacement.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>

namespace tovira {

namespace {

const QString widthKey = QStringLiteral("window/width");
const QString heightKey = QStringLiteral("window/height");
// Below this the screens cannot be used; above it no monitor of a counter goes.
constexpr QSize smallest{320, 480};
constexpr QSize largest{16384, 16384};

bool usable(const QSize &size) {
    return size.width() >= smallest.width() && size.height() >= smallest.height() &&
           size.width() <= largest.width() && size.height() <= largest.height();
}

} // namespace

WindowPlacement::WindowPlacement(QString file)
    : m_file(std::move(file)) {}

QString WindowPlacement::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("window.ini"));
}

std::optional<QSize> WindowPlacement::rememberedSize() const {
    const QSettings store(m_file, QSettings::IniFormat);
    bool wide = false;
    bool tall = false;
    const QSize size(store.value(widthKey).toInt(&wide), store.value(heightKey).toInt(&tall));
    // A missing key or a value that is not a number makes toInt() report false, so a first run
    // ends here with no size.
    if (!wide || !tall || !usable(size))
        return std::nullopt;
    return size;
}

void WindowPlacement::restore(QWindow &window, bool fullScreen) const {
    if (const std::optional<QSize> size = rememberedSize())
        window.resize(*size);
    if (fullScreen)
        window.showFullScreen();
}

void WindowPlacement::remember(const QWindow &window) const {
    const Qt::WindowStates state = window.windowStates();
    // In these states the size is not the one chosen by dragging the window, so the pair already
    // in the file stays.
    if (state & (Qt::WindowFullScreen | Qt::WindowMinimized | Qt::WindowMaximized) || !usable(window.size()))
        return;
    QSettings store(m_file, QSettings::IniFormat);
    store.setValue(widthKey, window.width());
    store.setValue(heightKey, window.height());
}

} // namespace tovira
