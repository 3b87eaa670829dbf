import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// A cash row of the open shift: what it is, its total so far, the amount field and its button.
RowLayout {
    id: row

    property string label
    property string total
    property string hint
    property string amount
    property string sign
    property color buttonColor
    signal amountEdited(string text)
    signal triggered

    spacing: Theme.rowInset

    Label {
        text: row.label
        font.pixelSize: Theme.bodySize
    }
    Label {
        objectName: "total"
        Layout.preferredWidth: 70
        text: row.total
        font.pixelSize: Theme.amountSize
        elide: Label.ElideRight
    }
    TextField {
        objectName: "amountField"
        Layout.fillWidth: true
        text: row.amount
        placeholderText: row.hint
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        validator: DecimalTextInputFormatter {
            decimals: 2
        }
        onTextEdited: {
            row.amountEdited(text);
            // The state may keep less than was typed.
            text = row.amount;
        }
    }
    RaisedButton {
        objectName: "amountButton"
        Layout.preferredWidth: 48
        text: row.sign
        color: row.buttonColor
        font.pixelSize: Theme.titleSize
        onClicked: row.triggered()
    }
}
