import QtQuick
import QtQuick.Controls

// A coloured text that acts on a tap: the discount and customer lines of the cart.
AbstractButton {
    id: button

    property color color: "black"

    padding: 6
    contentItem: Label {
        text: button.text
        color: button.color
        font.pixelSize: 15
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
    }
}
