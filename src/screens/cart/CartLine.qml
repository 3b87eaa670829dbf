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
    leftPadding: 12
    rightPadding: 8
    topPadding: 8
    bottomPadding: 8

    background: Rectangle {
        color: line.down ? "#eeeeee" : "white"

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#1f000000"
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
                font.pixelSize: 14
                color: "black"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                Label {
                    text: line.quantity
                    font.pixelSize: 16
                    color: "black"
                }
                Label {
                    text: line.unit
                    color: "grey"
                }
                Label {
                    text: line.price
                    color: line.unpriced ? "#F44336" : "grey"
                }
                Label {
                    Layout.fillWidth: true
                    text: line.discount
                    color: "#F44336"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Label {
                Layout.fillWidth: true
                visible: line.labels !== ""
                text: line.labels
                font.pixelSize: 13
                color: "#FF5722"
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
                font.pixelSize: 18
                font.strikeout: true
                color: "grey"
            }
            Label {
                Layout.alignment: Qt.AlignRight
                text: line.sum
                font.pixelSize: 18
                color: "black"
            }
        }
    }

    swipe.left: Rectangle {
        objectName: "lineDiscountAction"
        width: line.width / 4
        height: line.height
        color: "#FF9800"
        SwipeDelegate.onClicked: {
            line.swipe.close();
            line.cart.addProductDiscount(line.code);
        }

        PathIcon {
            anchors.centerIn: parent
            name: "percent"
            color: "white"
        }
    }

    swipe.right: Rectangle {
        objectName: "removeLineAction"
        anchors.right: parent.right
        width: line.width / 4
        height: line.height
        color: "#F44336"
        SwipeDelegate.onClicked: {
            line.swipe.close();
            line.cart.removeLine(line.code);
        }

        PathIcon {
            anchors.centerIn: parent
            name: "delete"
            color: "white"
        }
    }

    onClicked: line.cart.editQuantity(line.code)
}
