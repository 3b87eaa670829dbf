import QtQuick
import QtQuick.Controls
import Tovira

// One product in the dashboard's grid: a white card with the picture, and over its lower edge a
// dark band with the name and the price. A tap puts one more into the cart. The cell keeps a gap
// of 10 at its right and bottom; the grid adds the gaps before the first column and row.
Item {
    id: tile

    required property int index
    required property string code
    required property string name
    required property string priceText
    required property string image

    signal tapped(int index)

    readonly property int gap: 10
    readonly property int radius: 8

    FontMetrics {
        id: fontMetrics

        font.pixelSize: Theme.entrySize
    }

    objectName: "productTile_" + code
    implicitWidth: 120
    implicitHeight: 120

    // The light grey shadow, a little below the card.
    Rectangle {
        x: card.x
        y: card.y + 2
        width: card.width
        height: card.height
        radius: tile.radius
        color: Theme.shadow
    }

    Rectangle {
        id: card

        width: tile.width - tile.gap
        height: tile.height - tile.gap
        radius: tile.radius
        color: Theme.page
        clip: true

        Image {
            objectName: "picture"
            anchors.fill: parent
            anchors.margins: 1
            visible: tile.image !== ""
            source: tile.image
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 200
            sourceSize.height: 200
        }

        // The band's upper corners are square: its rounded rectangle reaches above the clip.
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: texts.implicitHeight + 8
            clip: true

            Rectangle {
                y: -tile.radius
                width: parent.width
                height: parent.height + tile.radius
                radius: tile.radius
                color: Theme.band
            }

            Column {
                id: texts

                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                leftPadding: 4
                rightPadding: 4

                Label {
                    width: parent.width - 8
                    // Two lines of the full size; a longer name shrinks down to 12 first.
                    height: 2 * fontMetrics.height
                    verticalAlignment: Text.AlignVCenter
                    text: tile.name
                    color: Theme.lightText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font.pixelSize: Theme.entrySize
                    fontSizeMode: Text.Fit
                    minimumPixelSize: Theme.minimumSize
                }
                Label {
                    width: parent.width - 8
                    visible: tile.priceText !== ""
                    text: tile.priceText
                    color: Theme.lightText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.bodySize
                    font.bold: true
                }
            }
        }

        TapHandler {
            onTapped: tile.tapped(tile.index)
        }
    }
}
