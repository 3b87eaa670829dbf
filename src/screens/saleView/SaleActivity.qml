pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// One issued check: fiscal number, date, goods, payments, total, comment and customer; its page and
// the refund of a sale.
ScreenPage {
    id: page

    required property SaleActivityState state

    header: TitleBar {
        title: page.state.title
        screen: page.state
    }

    Component.onCompleted: page.state.start()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.pageInset
        spacing: 4

        Label {
            objectName: "fiscalText"
            text: page.state.fiscalText
            font.pixelSize: Theme.entrySize
        }
        Label {
            objectName: "createdText"
            text: page.state.createdText
            font.pixelSize: Theme.titleSize
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.hairline
        }
        ListView {
            objectName: "saleLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.state.lines

            delegate: RowLayout {
                id: line

                required property var modelData

                width: ListView.view.width
                spacing: 6

                Label {
                    text: line.modelData.quantity + " X "
                    font.pixelSize: Theme.entrySize
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: line.modelData.name
                        font.bold: true
                        elide: Label.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        text: line.modelData.price
                        font.pixelSize: Theme.minimumSize
                        color: Theme.quietText
                    }
                }
                Label {
                    text: line.modelData.amount
                    font.pixelSize: Theme.amountSize
                }
            }
        }
        Repeater {
            model: page.state.paymentTexts

            Label {
                required property string modelData

                Layout.alignment: Qt.AlignRight
                text: modelData
            }
        }
        Label {
            objectName: "totalText"
            Layout.alignment: Qt.AlignRight
            visible: text !== ""
            text: page.state.totalText
            font.pixelSize: Theme.amountSize
            font.bold: true
        }
        Label {
            objectName: "commentText"
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: parent.width
            visible: text !== ""
            text: page.state.comment
            color: Theme.blue
            elide: Label.ElideRight
            maximumLineCount: 1

            TapHandler {
                onTapped: page.state.showComment()
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            visible: page.state.customerName !== ""

            IconButton {
                objectName: "phoneButton"
                visible: page.state.hasPhone
                iconName: "phone"
                iconColor: Theme.green
                onClicked: page.state.callCustomer()
            }
            IconButton {
                objectName: "messageButton"
                visible: page.state.hasPhone
                iconName: "message"
                iconColor: Theme.green
                onClicked: page.state.messageCustomer()
            }
            Label {
                text: page.state.customerName
                color: Theme.green
                font.pixelSize: Theme.entrySize
            }
        }
        RaisedButton {
            objectName: "checkPageButton"
            Layout.fillWidth: true
            visible: page.state.hasCheckPage
            text: "Переглянути чек"
            onClicked: page.state.openCheckPage()
        }
        RaisedButton {
            objectName: "printButton"
            Layout.fillWidth: true
            visible: page.state.canPrint
            enabled: !page.state.printing
            text: "Друк"
            onClicked: page.state.printReceipt()
        }
        RaisedButton {
            objectName: "refundButton"
            Layout.fillWidth: true
            visible: page.state.canRefund
            text: "Повернення"
            color: Theme.orange
            onClicked: page.state.refund()
        }
    }

    ProgressOverlay {
        objectName: "progressOverlay"
        running: page.state.loading
    }
}
