/*
 * Checks how a decimal number field answers an edit: with the new text, a rewritten text or the
 * text it had before. The table rows call applyDecimalEdit directly with text and cursor before
 * and after one edit. The validator test calls validate, which is given just the proposed text and
 * position and can therefore refuse but not restore. The last test types keys into a TextInput in
 * a shown window, where field and validator act together; it needs the QML type that initTestCase
 * registers first.
 */
#include "support/testMain.h"
#include "utils/decimalTextInputFormatter.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using namespace tovira;

// addColumn, the << of a row and QFETCH carry a TextEdit inside a QVariant, which needs this
// declaration. It has to stand outside every namespace and before the first use.
Q_DECLARE_METATYPE(tovira::TextEdit)

namespace tovira {
// Found by QCOMPARE through argument-dependent lookup.
char *toString(const TextEdit &edit) {
    // QCOMPARE frees the returned array with delete[], so it must come from QTest::toString and
    // not from a local buffer or a literal. The quotes make a trailing blank visible in a failure
    // message.
    return QTest::toString(QStringLiteral("\"%1\" cursor %2").arg(edit.text).arg(edit.cursor));
}
} // namespace tovira

namespace {
// Sends a press and a release for each character, so the field validates after each one, unlike a
// paste. The window passes the keys to the item with active focus, which must be set beforehand.
void typeKeys(QWindow *window, const char *keys) {
    for (; *keys; ++keys)
        QTest::keyClick(window, *keys);
}
} // namespace

class TestDecimalTextInputFormatter : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. Module and type name must match the import and the
    // validator in the QML text below.
    void initTestCase() {
        qmlRegisterType<DecimalTextInputFormatter>("ToviraTest", 1, 0, "DecimalTextInputFormatter");
    }

    // Row values must follow the column order: before, after, decimals, shown. A refused edit is
    // written as a row whose shown equals before, cursor included.
    void editRules_data() {
        QTest::addColumn<TextEdit>("before");
        QTest::addColumn<TextEdit>("after");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<TextEdit>("shown");
        // The zero put in front moves the cursor along with the point, from 1 to 2.
        QTest::newRow("point into empty field")
            << TextEdit{"", 0} << TextEdit{".", 1} << 2 << TextEdit{"0.", 2};
        QTest::newRow("first decimal")
            << TextEdit{"12.", 3} << TextEdit{"12.3", 4} << 2 << TextEdit{"12.3", 4};
        QTest::newRow("second decimal")
            << TextEdit{"12.3", 4} << TextEdit{"12.34", 5} << 2 << TextEdit{"12.34", 5};
        QTest::newRow("third decimal ignored")
            << TextEdit{"12.34", 5} << TextEdit{"12.345", 6} << 2 << TextEdit{"12.34", 5};
        // The 7 would make three decimals, "723". The edit is refused whole; the last digit is not
        // pushed out to give "1.72".
        QTest::newRow("digit inserted after the point, refused")
            << TextEdit{"1.23", 2} << TextEdit{"1.723", 3} << 2 << TextEdit{"1.23", 2};
        // The same text takes a digit at its start, since "23" after the point is still two
        // decimals.
        QTest::newRow("digit inserted before the point")
            << TextEdit{"1.23", 0} << TextEdit{"51.23", 1} << 2 << TextEdit{"51.23", 1};
        QTest::newRow("second point after one decimal, refused")
            << TextEdit{"1.2", 3} << TextEdit{"1.2.", 4} << 2 << TextEdit{"1.2", 3};
        QTest::newRow("second point inserted before the first, refused")
            << TextEdit{"12.3", 1} << TextEdit{"1.2.3", 2} << 2 << TextEdit{"12.3", 1};
        // The point takes the place of the comma one for one, so the cursor stays at 3.
        QTest::newRow("comma read as a point")
            << TextEdit{"12", 2} << TextEdit{"12,", 3} << 2 << TextEdit{"12.", 3};
        QTest::newRow("comma into an empty field")
            << TextEdit{"", 0} << TextEdit{",", 1} << 2 << TextEdit{"0.", 2};
        QTest::newRow("pasted price with a comma")
            << TextEdit{"", 0} << TextEdit{"12,50", 5} << 2 << TextEdit{"12.50", 5};
        QTest::newRow("comma after a point, refused")
            << TextEdit{"1.2", 3} << TextEdit{"1.2,", 4} << 2 << TextEdit{"1.2", 3};
        QTest::newRow("third decimal after a comma, refused")
            << TextEdit{"12.50", 5} << TextEdit{"12.505", 6} << 2 << TextEdit{"12.50", 5};
        // A paste arrives as a single edit and is not cut down to "9.99"; the field stays empty.
        QTest::newRow("pasted text with three decimals")
            << TextEdit{"", 0} << TextEdit{"9.999", 5} << 2 << TextEdit{"", 0};
        QTest::newRow("deleting decimals")
            << TextEdit{"12.34", 5} << TextEdit{"12.3", 4} << 2 << TextEdit{"12.3", 4};
        QTest::newRow("point typed after a digit")
            << TextEdit{"5", 1} << TextEdit{"5.", 2} << 2 << TextEdit{"5.", 2};
        QTest::newRow("a letter, refused")
            << TextEdit{"12", 2} << TextEdit{"12a", 3} << 2 << TextEdit{"12", 2};
        QTest::newRow("a minus, refused") << TextEdit{"", 0} << TextEdit{"-", 1} << 2 << TextEdit{"", 0};
        QTest::newRow("a blank, refused")
            << TextEdit{"12", 2} << TextEdit{"12 ", 3} << 2 << TextEdit{"12", 2};
        // With no decimals allowed the point itself still passes; it is the digit after it that
        // the next row refuses.
        QTest::newRow("none allowed, point alone")
            << TextEdit{"", 0} << TextEdit{".", 1} << 0 << TextEdit{"0.", 2};
        QTest::newRow("none allowed, a decimal refused")
            << TextEdit{"3.", 2} << TextEdit{"3.1", 3} << 0 << TextEdit{"3.", 2};
        QTest::newRow("three allowed, a weight")
            << TextEdit{"0.12", 4} << TextEdit{"0.125", 5} << 3 << TextEdit{"0.125", 5};
    }
    void editRules() {
        QFETCH(TextEdit, before);
        QFETCH(TextEdit, after);
        QFETCH(int, decimals);
        QFETCH(TextEdit, shown);
        QCOMPARE(applyDecimalEdit(before, after, decimals), shown);
    }

    // Text and position are passed by reference, so each is both the input and the place where a
    // rewrite shows up.
    void validatorRefusesOrRewrites() {
        DecimalTextInputFormatter filter;
        // The QML field below sets no decimals and relies on this default.
        QCOMPARE(filter.decimals(), 2);
        QString text = "1.234";
        int pos = 5;
        QCOMPARE(filter.validate(text, pos), QValidator::Invalid);
        text = ".";
        pos = 1;
        QCOMPARE(filter.validate(text, pos), QValidator::Acceptable);
        QCOMPARE(text, QString("0."));
        QCOMPARE(pos, 2);
        text = "12,5";
        pos = 4;
        QCOMPARE(filter.validate(text, pos), QValidator::Acceptable);
        QCOMPARE(text, QString("12.5"));
        QCOMPARE(pos, 4);
        // The text refused at the start with two decimals passes with three.
        filter.setDecimals(3);
        text = "1.234";
        QCOMPARE(filter.validate(text, pos), QValidator::Acceptable);
    }

    // The first write changes 2 to 3 and notifies; the second writes the same 3 and must stay
    // quiet, hence a count of one.
    void decimalsPropertyNotifies() {
        DecimalTextInputFormatter filter;
        int notified = 0;
        connect(&filter, &DecimalTextInputFormatter::decimalsChanged, this, [&notified] { ++notified; });
        QVERIFY(filter.setProperty("decimals", 3));
        filter.setDecimals(3);
        QCOMPARE(filter.property("decimals").toInt(), 3);
        QCOMPARE(notified, 1);
    }

    // The price field as the cashier uses it: keys typed into a real TextInput.
    void textFieldKeepsOldTextOnRefusedKeys() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport ToviraTest\n"
                          "TextInput { width: 200; height: 40; validator: DecimalTextInputFormatter {} }",
                          QUrl());
        // An object made by create has no parent, so the pointer owns it. It is null when the QML
        // fails to load, and the next check then prints the reason.
        std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(field, qPrintable(component.errorString()));
        QQuickWindow window;
        field->setParentItem(window.contentItem());
        window.show();
        // Keys are sent once the window is on screen and the field has active focus; before that
        // they could miss it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->forceActiveFocus();

        QTest::keyClick(&window, '.');
        QCOMPARE(field->property("text").toString(), QString("0."));
        QCOMPARE(field->property("cursorPosition").toInt(), 2);

        // The 5 gives "0.5", the point and the comma are each refused as a second point, and the 7
        // gives "0.57".
        typeKeys(&window, "5.,7");
        QCOMPARE(field->property("text").toString(), QString("0.57"));
        QTest::keyClick(&window, '9');
        QCOMPARE(field->property("text").toString(), QString("0.57"));
        QCOMPARE(field->property("cursorPosition").toInt(), 4);

        // Backspace leaves "0.5", the 6 fills the second decimal, and the 7 and 8 are refused.
        QTest::keyClick(&window, Qt::Key_Backspace);
        typeKeys(&window, "678");
        QCOMPARE(field->property("text").toString(), QString("0.56"));

        // A price typed with the decimal comma of a Ukrainian keyboard.
        field->setProperty("text", QString());
        typeKeys(&window, "12,50");
        QCOMPARE(field->property("text").toString(), QString("12.50"));
        // The window was declared after the field and is destroyed before it, so the visual link
        // between them is ended while both exist.
        field->setParentItem(nullptr);
    }
};

TOVIRA_TEST_MAIN(TestDecimalTextInputFormatter)
#include "tst_decimalTextInputFormatter.moc"
