pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// One line of the check. Swiped right it uncovers the line discount, swiped left the removal
// (a finger or a mouse drag); a tap changes the quantity.
SwipeDelegate {
    id: line

    required property CartActivityState cart
    required property string code
    required property string name
    required property string quantity
    required property string unit
    required property bool unpriced
    required property string price
    required property string discount
    required property string labels
    required property string sumBefore
    required property string sum

    objectName: "cartLine-" + code
    width: ListView.view ? ListView.view.width : implicitWidth
    leftPadding: Theme.rowInset
    rightPadding: 8
    topPadding: 8
    bottomPadding: 8

    background: Rectangle {
        color: line.down ? Theme.pressedRow : Theme.page

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }
    }

    contentItem: RowLayout {
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: line.name
                font.bold: true
                font.pixelSize: Theme.bodySize
                color: Theme.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                Label {
                    text: line.quantity
                    font.pixelSize: Theme.entrySize
                    color: Theme.text
                }
                Label {
                    text: line.unit
                    color: Theme.quietText
                }
                Label {
                    text: line.price
                    color: line.unpriced ? Theme.red : Theme.quietText
                }
                Label {
                    Layout.fillWidth: true
                    text: line.discount
                    color: Theme.red
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Label {
                Layout.fillWidth: true
                visible: line.labels !== ""
                text: line.labels
                font.pixelSize: Theme.smallSize
                color: Theme.deepOrange
                wrapMode: Text.Wrap
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            spacing: 0

            Label {
                Layout.alignment: Qt.AlignRight
                visible: line.sumBefore !== ""
                text: line.sumBefore
                font.pixelSize: Theme.amountSize
                font.strikeout: true
                color: Theme.quietText
            }
            Label {
                Layout.alignment: Qt.AlignRight
                text: line.sum
                font.pixelSize: Theme.amountSize
                color: Theme.text
            }
        }
    }

    // A refund's line discounts are the check's: no discount action.
    swipe.left: line.cart.discountEditable ? discountAction : null

    Component {
        id: discountAction

        Rectangle {
            objectName: "lineDiscountAction"
            width: line.width / 4
            height: line.height
            color: Theme.orange
            SwipeDelegate.onClicked: {
                line.swipe.close();
                line.cart.addProductDiscount(line.code);
            }

            PathIcon {
                anchors.centerIn: parent
                name: "percent"
                color: Theme.lightText
            }
        }
    }

    // Placed from the line, not anchored to its parent: a removed line's action loses its parent
    // before it goes.
    swipe.right: Rectangle {
        objectName: "removeLineAction"
        x: line.width - width
        width: line.width / 4
        height: line.height
        color: Theme.red
        SwipeDelegate.onClicked: {
            line.swipe.close();
            line.cart.removeLine(line.code);
        }

        PathIcon {
            anchors.centerIn: parent
            name: "delete"
            color: Theme.lightText
        }
    }

    onClicked: line.cart.editQuantity(line.code)
}
