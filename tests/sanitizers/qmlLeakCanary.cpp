// Forgets a record of this program in a method that QML calls on a tap, as a screen's state does
// when the cashier taps a button: Qt Quick delivers the tap and runs the handler, so its frames lie
// under the leak. The sanitizer job's suppressions of Qt Quick's own leaks must not hide it.
// Built only with the sanitizers.
#include "canaryOptions.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace {

// A size that shows in LeakSanitizer's report ("Direct leak of 4343 byte(s)").
struct RecordForgottenOnTap {
    char bytes[4343];
};

// The canary's state, as a screen's state is to its view.
class Forgetful : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void forgetARecord() {
        auto *record = new RecordForgottenOnTap;
        std::memset(record->bytes, 7, sizeof record->bytes);
        std::printf("forgot a record on a tap at %p\n", static_cast<void *>(record));
        std::fflush(stdout); // LeakSanitizer ends the program without flushing it
    }
};

const QByteArray view = R"(
import QtQuick
Window {
    width: 200
    height: 200
    visible: true
    MouseArea {
        anchors.fill: parent
        onClicked: forgetful.forgetARecord()
    }
}
)";

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (!suppressionsInForce())
        return 1;
    Forgetful forgetful;
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("forgetful"), &forgetful);
    engine.loadData(view);
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::printf("the view did not show\n");
        return 1;
    }
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 100));
    return 0;
}

#include "qmlLeakCanary.moc"
