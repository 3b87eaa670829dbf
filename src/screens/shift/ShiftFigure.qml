import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// One figure of the shift: its name at the left, the amount at the right.
RowLayout {
    id: figure

    property string label
    property string value
    property bool strong: false

    Label {
        Layout.fillWidth: true
        text: figure.label
        font.pixelSize: figure.strong ? Theme.amountSize : Theme.bodySize
        font.bold: figure.strong
        elide: Label.ElideRight
    }
    Label {
        text: figure.value
        font.pixelSize: figure.strong ? Theme.amountSize : Theme.bodySize
        font.bold: figure.strong
    }
}
