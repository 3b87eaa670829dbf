import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// One product in the dashboard's list: the quantity already in the cart, the name with the stock
// line of a tracked product, and the price at the right. A tap puts one more into the cart.
ItemDelegate {
    id: row

    required property int index
    required property string code
    required property string name
    required property string priceText
    required property string cartText
    required property string stockText
    required property bool stockLow

    signal tapped(int index)

    objectName: "productRow_" + code
    leftPadding: Theme.pageInset
    rightPadding: Theme.pageInset
    onClicked: row.tapped(row.index)

    contentItem: RowLayout {
        spacing: 8

        Label {
            objectName: "cartQuantity"
            visible: row.cartText !== ""
            text: row.cartText
            color: Theme.quietText
            font.pixelSize: Theme.bodySize
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: row.name
                color: Theme.text
                font.pixelSize: Theme.bodySize
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "stockLine"
                Layout.fillWidth: true
                visible: row.stockText !== ""
                text: row.stockText
                color: row.stockLow ? Theme.red : Theme.quietText
                font.pixelSize: Theme.smallSize
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Label {
            visible: row.priceText !== ""
            text: row.priceText
            color: Theme.text
            font.pixelSize: Theme.amountSize
        }
    }
}
