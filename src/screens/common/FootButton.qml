import QtQuick
import QtQuick.Controls
import Tovira

// The wide button across the foot of a screen: white text on orange, paler while `pale`.
AbstractButton {
    id: button

    property bool pale: false

    implicitHeight: Theme.barHeight
    padding: 8
    font.pixelSize: Theme.amountSize

    background: Rectangle {
        color: button.pale ? Theme.paleOrange : button.down ? Theme.pressed(Theme.orange) : Theme.orange
    }

    contentItem: Label {
        text: button.text
        color: Theme.lightText
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
