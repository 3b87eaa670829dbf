#pragma once
#include "common/appContext.h"
#include "common/screenRegistry.h"
#include "common/shell.h"

#include <QQmlEngine>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <optional>

namespace tovira {

// The real main window of the offscreen view tests: an engine, the shell with the real navigator
// and dialogs, and the screens it builds with their context. The shell goes first when the rig goes,
// taking its views with it; whatever the context refers to must outlive the rig.
struct ViewRig {
    // Made in a test's init(): any warning from this program's own views fails the test, as a
    // binding error must (it often leaves the screen showing something other than it should).
    ViewRig() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Tovira/"))); }

    // Creates the main window; false with the QML errors in `errors`.
    bool load(QString &errors) { return shell.load(errors); }

    // From now on the shell builds screens from `registry` with `screenContext`.
    void attach(ScreenRegistry registry, const AppContext &screenContext) {
        screens.emplace(std::move(registry));
        context.emplace(screenContext);
        shell.attach(*screens, *context);
    }

    QQmlEngine engine;
    std::optional<ScreenRegistry> screens;
    std::optional<AppContext> context;
    Shell shell{engine};
};

} // namespace tovira
