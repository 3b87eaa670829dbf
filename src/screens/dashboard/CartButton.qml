import QtQuick
import QtQuick.Controls

// The wide cart button across the bottom of the dashboard: the cart's subtotal on orange, paler
// while the cart is empty. pulse() makes its text grow from 18 to 24 and shrink back, 150 ms each
// way.
AbstractButton {
    id: button

    property bool empty: true
    property real textSize: 18

    function pulse() {
        pulseAnimation.restart();
    }

    implicitHeight: 56
    padding: 8

    background: Rectangle {
        color: button.empty ? "#FFCC80" : (button.down ? "#F57C00" : "#FF9800")
    }

    contentItem: Label {
        text: button.text
        color: "white"
        font.pixelSize: button.textSize
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    SequentialAnimation {
        id: pulseAnimation

        NumberAnimation {
            target: button
            property: "textSize"
            to: 24
            duration: 150
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: button
            property: "textSize"
            to: 18
            duration: 150
            easing.type: Easing.InOutQuad
        }
    }
}
