import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Tovira

// The raised button of the theme: white text on deep orange, or on the `color` given. Its
// background is drawn here, as the style's own needs shader effects that the software renderer
// cannot draw.
Button {
    id: control

    property color color: Theme.deepOrange

    highlighted: true

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.enabled ? Theme.lightText : control.Material.hintTextColor
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        y: control.topInset
        height: control.height - control.topInset - control.bottomInset
        radius: Theme.buttonRadius
        color: !control.enabled ? Theme.disabledFill : control.down ? Theme.pressed(control.color) : control.color
    }
}
