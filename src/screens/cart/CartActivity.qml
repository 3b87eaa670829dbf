pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The cart: the sale in progress as a check, its figures, the customer and the way to payment.
ScreenPage {
    id: page

    required property CartActivityState state

    header: CheckTitleBar {
        title: page.state.title
        titleColor: page.state.isRefund ? "#FF9800" : "black"
        screen: page.state
        onDeleteClicked: page.state.cancelCheck()
    }

    RaisedButton {
        objectName: "addGoodsButton"
        anchors.centerIn: parent
        visible: page.state.isEmpty
        text: "Додайте товари в чек"
        onClicked: page.state.closeEmptyCart()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: 8
        visible: !page.state.isEmpty
        spacing: 4

        ListView {
            objectName: "cartLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.state.rows
            delegate: CartLine {
                cart: page.state
            }
        }

        Label {
            objectName: "totalLabel"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 12
            text: page.state.totalText
            font.pixelSize: 20
            color: "black"
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 12
            spacing: 4

            ToolButton {
                objectName: "clearDiscountButton"
                visible: page.state.hasDiscount
                contentItem: PathIcon {
                    name: "clear"
                    color: "#F44336"
                }
                onClicked: page.state.clearDiscount()
            }
            CartLink {
                objectName: "discountButton"
                text: page.state.discountLabel
                color: "#F44336"
                onClicked: page.state.addDiscount()
            }
        }

        Label {
            objectName: "toPayLabel"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 12
            visible: page.state.hasDiscount
            text: page.state.toPayText
            font.pixelSize: 20
            color: "black"
        }

        Label {
            objectName: "refundLabel"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 12
            Layout.maximumWidth: page.width - 24
            visible: page.state.isRefund
            text: page.state.refundText
            font.pixelSize: 15
            color: "#FF9800"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 12
            Layout.maximumWidth: page.width - 24
            spacing: 4

            ToolButton {
                objectName: "clearCustomerButton"
                visible: page.state.hasCustomer
                contentItem: PathIcon {
                    name: "clear"
                    color: "#4CAF50"
                }
                onClicked: page.state.clearCustomer()
            }
            CartLink {
                objectName: "customerButton"
                Layout.fillWidth: true
                text: page.state.customerText
                color: "#4CAF50"
                onClicked: page.state.addCustomer()
            }
        }
    }

    footer: AbstractButton {
        id: payButton

        objectName: "payButton"
        implicitHeight: 56
        contentItem: Label {
            text: page.state.payText
            color: "white"
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: page.state.isEmpty ? "#FFAB91" : payButton.down ? "#E64A19" : "#FF5722"
        }
        onClicked: page.state.pay()
    }
}
