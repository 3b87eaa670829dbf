// The main window's size kept across runs, and the counter's full-screen start.
#include "platform/windowPlacement.h"
#include "support/testMain.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace tovira;

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void sizeComesBackNextRun() {
        QTemporaryDir folder;
        const QString file = folder.filePath("window.ini");
        {
            QWindow window;
            window.resize(1920, 1080);
            WindowPlacement(file).remember(window);
        }
        QWindow next;
        next.resize(400, 780);
        WindowPlacement(file).restore(next, false);
        QCOMPARE(next.size(), QSize(1920, 1080));
        QVERIFY(!(next.windowStates() & Qt::WindowFullScreen));
    }

    // A size no window can use (or that is not a number) is not given back: the window keeps its own.
    void unusableSizeIsIgnored_data() {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("height");
        QTest::newRow("too small") << QVariant(100) << QVariant(50);
        QTest::newRow("not numbers") << QVariant("wide") << QVariant("tall");
        QTest::newRow("absurd") << QVariant(1000000) << QVariant(1000000);
        QTest::newRow("missing") << QVariant() << QVariant();
    }
    void unusableSizeIsIgnored() {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QTemporaryDir folder;
        const QString file = folder.filePath("window.ini");
        {
            QSettings store(file, QSettings::IniFormat);
            if (width.isValid())
                store.setValue("window/width", width);
            if (height.isValid())
                store.setValue("window/height", height);
        }
        QVERIFY(!WindowPlacement(file).rememberedSize());
        QWindow window;
        window.resize(400, 780);
        WindowPlacement(file).restore(window, false);
        QCOMPARE(window.size(), QSize(400, 780));
    }

    // Full screen says nothing of the size to come back to: the last windowed size stays.
    void fullScreenKeepsTheWindowedSize() {
        QTemporaryDir folder;
        const QString file = folder.filePath("window.ini");
        QWindow window;
        window.resize(1280, 800);
        const WindowPlacement placement(file);
        placement.remember(window);
        placement.restore(window, true);
        QVERIFY(window.windowStates() & Qt::WindowFullScreen);
        placement.remember(window);
        QCOMPARE(placement.rememberedSize(), QSize(1280, 800));
    }
};

TOVIRA_TEST_MAIN(TestWindowPlacement)
#include "tst_windowPlacement.moc"
