pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// Payment: the total split over the payment types, the cash change, and the sale's submission.
ScreenPage {
    id: page

    required property PaymentActivityState state

    header: TitleBar {
        title: page.state.title
        titleColor: page.state.isRefund ? Theme.orange : Theme.text
        screen: page.state
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Nothing chosen yet: how to start, and the way to the payment types' settings.
        ColumnLayout {
            objectName: "emptyBody"
            Layout.fillWidth: true
            Layout.preferredWidth: page.width
            Layout.fillHeight: true
            visible: page.state.isEmpty
            spacing: 4

            Item {
                Layout.fillHeight: true
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 56
                implicitHeight: 38
                radius: 5
                color: "transparent"
                border.color: Theme.grey
                border.width: 3

                Rectangle {
                    y: 9
                    width: parent.width
                    height: 6
                    color: Theme.grey
                }
            }
            Repeater {
                model: ["Оберіть тип оплати", "Можна вибрати один або декілька", "типів оплати."]
                delegate: Label {
                    required property string modelData
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    font.pixelSize: Theme.entrySize
                    color: Theme.quietText
                }
            }
            RaisedButton {
                objectName: "settingsButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Налаштування"
                onClicked: page.state.openPayTypeSettings()
            }
            Item {
                Layout.fillHeight: true
            }
        }

        ListView {
            objectName: "paymentRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.state.isEmpty
            Layout.preferredWidth: page.width
            clip: true
            model: page.state.rows
            delegate: ItemDelegate {
                id: row
                required property var modelData
                objectName: "paymentRow_" + row.modelData.key
                width: ListView.view.width
                onClicked: page.state.editPaymentSum(row.modelData.key)

                contentItem: RowLayout {
                    spacing: 8

                    IconButton {
                        objectName: "removeButton"
                        iconName: "clear"
                        iconColor: Theme.red
                        onClicked: page.state.removePayType(row.modelData.key)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.label
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: Theme.entrySize
                            color: Theme.text
                        }
                        Label {
                            objectName: "changeLabel"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            visible: row.modelData.change !== ""
                            text: row.modelData.change
                            font.pixelSize: Theme.noteSize
                            color: Theme.green
                        }
                    }
                    Label {
                        objectName: "amountLabel"
                        text: row.modelData.amount
                        font.pixelSize: Theme.amountSize
                        font.bold: true
                        color: Theme.text
                    }
                }
            }
        }

        RaisedButton {
            objectName: "payButton"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: Theme.pageInset
            Layout.bottomMargin: 8
            text: page.state.payText
            font.pixelSize: Theme.amountSize
            color: page.state.canPay ? Theme.orange : Theme.grey
            onClicked: page.state.pay()
        }

        Grid {
            id: grid
            objectName: "payTypeGrid"
            Layout.fillWidth: true
            Layout.margins: 8
            columns: page.width > 600 ? 5 : 4
            spacing: 6

            Repeater {
                model: page.state.cards
                delegate: AbstractButton {
                    id: card
                    required property var modelData
                    objectName: "payTypeCard_" + card.modelData.key
                    readonly property color tone: card.modelData.selected ? Theme.grey : Theme.blue
                    width: (grid.width - (grid.columns - 1) * grid.spacing) / grid.columns
                    height: 64
                    onClicked: page.state.selectPayType(card.modelData.key)

                    background: Rectangle {
                        radius: Theme.buttonRadius
                        color: card.down ? Theme.pressedRow : Theme.page
                        border.color: card.tone
                        border.width: 1
                    }
                    contentItem: Label {
                        text: card.modelData.label
                        color: card.tone
                        font.pixelSize: Theme.bodySize
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    ProgressOverlay {
        running: page.state.loading
    }
}
