import QtQuick
import Tovira

// The dashboard's cart button: the cart's subtotal in bold. pulse() makes its text grow from 18 to
// 24 and shrink back, 150 ms each way.
FootButton {
    id: button

    property real textSize: Theme.amountSize

    function pulse() {
        pulseAnimation.restart();
    }

    font.pixelSize: button.textSize
    font.bold: true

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
            to: Theme.amountSize
            duration: 150
            easing.type: Easing.InOutQuad
        }
    }
}
