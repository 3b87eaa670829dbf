import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// One line of a form: its label at the left, the text field filling the rest.
RowLayout {
    id: line

    property string label
    property alias text: field.text
    property alias hint: field.placeholderText
    property alias inputMethodHints: field.inputMethodHints
    property alias validator: field.validator
    property alias fieldName: field.objectName

    signal edited(string text)

    spacing: 12

    Label {
        Layout.preferredWidth: 110
        visible: line.label !== ""
        text: line.label
        color: Theme.quietText
        font.pixelSize: Theme.bodySize
    }
    TextField {
        id: field

        Layout.fillWidth: true
        font.pixelSize: Theme.entrySize
        onTextEdited: line.edited(text)
        // Confirming on the keyboard only leaves the field.
        onAccepted: focus = false
    }
}
