#pragma once
#include <QTextStream>

class QQmlEngine;

namespace tovira {

class ScreenRegistry;
struct Settings;

// Builds the main window, every screen of `screens` (with doubles for the seams, so that nothing
// leaves the device) and both dialogs. 0 when all of them load; 1 otherwise, with the QML errors
// and warnings written to `errors`.
int runSelfTest(QQmlEngine &engine, const ScreenRegistry &screens, const Settings &settings,
                QTextStream &errors);

} // namespace tovira
