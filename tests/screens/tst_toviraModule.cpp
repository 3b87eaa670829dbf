/*
 * Types text key by key into a TextField shown in the till's main window and checks what the field
 * keeps when DecimalTextInputFormatter is its validator. The shell is loaded first because its
 * window carries the field and receives the keys.
 */
#include "common/shell.h"
#include "support/testMain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Needed for a statically linked QML module: it pulls the plugin into the program so that `import
// Tovira` below can be resolved.
Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;

// The C++ types the views use through `import Tovira`.
class TestToviraModule : public QObject {
    Q_OBJECT
private slots:
    void decimalFilterOnATextField_data();
    void decimalFilterOnATextField();
};

void TestToviraModule::decimalFilterOnATextField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lone point") << "."
                                << "0.";
    // With decimals: 2 the field takes 12.34, and the final 5 would be a third decimal, so that
    // key changes nothing.
    QTest::newRow("third decimal ignored") << "12.345"
                                           << "12.34";
    QTest::newRow("second point after one decimal refused") << "1.2."
                                                            << "1.2";
}

void TestToviraModule::decimalFilterOnATextField() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QQmlEngine engine;
    Shell shell(engine);
    QString errors;
    QVERIFY2(shell.load(errors), qPrintable(errors));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Tovira\n"
                      "TextField { validator: DecimalTextInputFormatter { decimals: 2 } }",
                      QUrl("qrc:/priceField.qml"));
    // Declared after the engine and the shell, so it is destroyed before the window it is placed
    // in.
    std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(field, qPrintable(component.errorString()));
    field->setParentItem(shell.window()->contentItem());
    // Key presses sent to the window reach its focused item, so the window must be active and the
    // field focused before typing.
    QVERIFY(QTest::qWaitForWindowActive(shell.window()));
    field->forceActiveFocus();

    for (const QChar key : typed)
        QTest::keyClick(shell.window(), key.toLatin1());

    QCOMPARE(field->property("text").toString(), shown);
}

TOVIRA_TEST_MAIN(TestToviraModule)
#include "tst_toviraModule.moc"
