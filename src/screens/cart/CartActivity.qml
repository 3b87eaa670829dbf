pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The cart: the sale in progress as a check, its figures, the customer and the way to payment.
ScreenPage {
    id: page

    required property CartActivityState state

    header: TitleBar {
        title: page.state.title
        titleColor: page.state.isRefund ? Theme.orange : Theme.text
        screen: page.state

        IconButton {
            objectName: "deleteButton"
            iconName: "delete"
            iconColor: Theme.red
            onClicked: page.state.cancelCheck()
        }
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
            Layout.rightMargin: Theme.rowInset
            text: page.state.totalText
            font.pixelSize: Theme.titleSize
            color: Theme.text
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: Theme.rowInset
            spacing: 4

            IconButton {
                objectName: "clearDiscountButton"
                visible: page.state.hasDiscount && page.state.discountEditable
                iconName: "clear"
                iconColor: Theme.red
                onClicked: page.state.clearDiscount()
            }
            // A refund shows the check's discount and takes none.
            CartLink {
                objectName: "discountButton"
                visible: page.state.discountEditable || page.state.hasDiscount
                enabled: page.state.discountEditable
                text: page.state.discountLabel
                color: Theme.red
                onClicked: page.state.addDiscount()
            }
        }

        Label {
            objectName: "toPayLabel"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: Theme.rowInset
            visible: page.state.hasDiscount
            text: page.state.toPayText
            font.pixelSize: Theme.titleSize
            color: Theme.text
        }

        Label {
            objectName: "refundLabel"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: Theme.rowInset
            Layout.maximumWidth: page.width - 2 * Theme.rowInset
            visible: page.state.isRefund
            text: page.state.refundText
            font.pixelSize: Theme.noteSize
            color: Theme.orange
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: Theme.rowInset
            Layout.maximumWidth: page.width - 2 * Theme.rowInset
            spacing: 4

            IconButton {
                objectName: "clearCustomerButton"
                visible: page.state.hasCustomer
                iconName: "clear"
                iconColor: Theme.green
                onClicked: page.state.clearCustomer()
            }
            CartLink {
                objectName: "customerButton"
                Layout.fillWidth: true
                text: page.state.customerText
                color: Theme.green
                onClicked: page.state.addCustomer()
            }
        }
    }

    ExciseLabelDialog {
        entry: page.state.labelEntry
    }

    footer: FootButton {
        objectName: "payButton"
        text: page.state.payText
        pale: page.state.isEmpty
        onClicked: page.state.pay()
    }
}
