import QtQuick
import QtQuick.Controls
import Tovira

// A coloured text that acts on a tap: the discount and customer lines of the cart.
AbstractButton {
    id: button

    property color color: Theme.text

    padding: 6
    contentItem: Label {
        text: button.text
        color: button.color
        font.pixelSize: Theme.noteSize
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
    }
}
