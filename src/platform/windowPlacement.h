#pragma once
#include <QSize>
#include <QString>
#include <optional>

class QWindow;

namespace tovira {

// The main window's size, kept from one run to the next in a small file of its own (the device's
// preferences are emptied at sign-out), and the counter's full-screen start.
class WindowPlacement {
public:
    // `file`: an INI file; WindowPlacement::defaultPath() in the program.
    explicit WindowPlacement(QString file);
    static QString defaultPath();

    // The size last remembered, when one was and it is one a window can take.
    std::optional<QSize> rememberedSize() const;
    // Gives the window its remembered size, or full screen.
    void restore(QWindow &window, bool fullScreen) const;
    // Keeps the window's size for the next run; a full-screen or minimised window keeps the last one.
    void remember(const QWindow &window) const;

private:
    QString m_file;
};

} // namespace tovira
