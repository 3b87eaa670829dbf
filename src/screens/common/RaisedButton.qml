import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl

// The raised button of the theme: deep orange with white text. Its background is drawn here, as
// the style's own needs shader effects that the software renderer cannot draw.
Button {
    id: control

    highlighted: true
    Material.accent: Material.DeepOrange

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.enabled ? "white" : control.Material.hintTextColor
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        y: control.topInset
        height: control.height - control.topInset - control.bottomInset
        radius: 4
        color: !control.enabled ? "#1f000000" : control.down ? Qt.darker(control.Material.accentColor, 1.15) : control.Material.accentColor
    }
}
