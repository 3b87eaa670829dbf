import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tovira

// A choice's line of the product form: the label at the left, the chosen name, tapped to choose.
RowLayout {
    id: line

    property string label
    property string shown
    property color shownColor: Theme.text

    signal tapped

    spacing: 12

    Label {
        Layout.preferredWidth: 110
        text: line.label
        color: Theme.quietText
        font.pixelSize: Theme.bodySize
    }
    ItemDelegate {
        Layout.fillWidth: true
        text: line.shown
        font.pixelSize: Theme.entrySize
        Material.foreground: line.shownColor
        onClicked: line.tapped()
    }
}
