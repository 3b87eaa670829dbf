import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The payments still in doubt, each with what it is and the buttons that settle it.
ScreenPage {
    id: page

    required property OpenPaymentsActivityState state

    header: TitleBar {
        title: "Незавершені оплати"
        screen: page.state
    }

    Component.onCompleted: page.state.start()

    ListView {
        id: list

        objectName: "openPaymentsList"
        anchors.fill: parent
        visible: !page.state.empty
        model: page.state.rows
        spacing: 0

        delegate: Column {
            id: item

            required property var modelData
            required property int index

            width: ListView.view.width
            topPadding: 8
            bottomPadding: 8
            spacing: 4

            Label {
                x: Theme.rowInset
                width: item.width - 2 * Theme.rowInset
                text: item.modelData.title
                font.pixelSize: Theme.amountSize
                font.bold: true
                color: Theme.deepOrange
                wrapMode: Text.Wrap
            }
            Repeater {
                model: item.modelData.lines

                Label {
                    required property string modelData

                    x: Theme.rowInset
                    width: item.width - 2 * Theme.rowInset
                    text: modelData
                    font.pixelSize: Theme.bodySize
                    color: Theme.quietText
                    wrapMode: Text.Wrap
                }
            }
            Flow {
                x: Theme.rowInset
                width: item.width - 2 * Theme.rowInset
                spacing: 8

                Repeater {
                    model: item.modelData.actions

                    RaisedButton {
                        required property var modelData

                        objectName: "openPaymentAction"
                        text: modelData.text
                        onClicked: page.state.act(item.index, modelData.action)
                    }
                }
            }
            Rectangle {
                width: item.width
                height: 1
                color: Theme.hairline
            }
        }
    }

    Column {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: page.state.empty && !page.state.loading
        spacing: 8

        PathIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "folder"
            color: Theme.grey
            size: 96
        }
        Label {
            text: "Незавершених оплат немає"
            font.pixelSize: Theme.entrySize
        }
    }

    ProgressOverlay {
        objectName: "progressOverlay"
        running: page.state.loading
    }
}
