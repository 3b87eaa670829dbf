import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The day's operations under their date headings; pulled down, the list loads again.
ScreenPage {
    id: page

    required property SalesActivityState state

    header: TitleBar {
        title: "Чеки"
        screen: page.state
    }

    Component.onCompleted: page.state.start()

    ListView {
        id: list

        objectName: "salesList"
        anchors.fill: parent
        visible: !page.state.empty
        model: page.state.rows
        onDragEnded: {
            if (contentY < -Theme.barHeight)
                page.state.refresh();
        }

        // Not a bound component file: the rows' components are made by the Loader of each
        // delegate, outside the context they were declared in.
        delegate: Loader {
            id: rowLoader

            required property var modelData
            required property int index

            width: ListView.view.width
            sourceComponent: modelData.kind === "heading" ? headingRow
                           : modelData.kind === "sale" ? saleRow : emptyRow

            Component {
                id: headingRow

                Column {
                    width: rowLoader.width
                    topPadding: 4

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.hairline
                    }
                    Label {
                        leftPadding: Theme.rowInset
                        topPadding: 4
                        bottomPadding: 4
                        text: rowLoader.modelData.heading
                        color: Theme.grey
                    }
                }
            }
            Component {
                id: saleRow

                SaleRow {
                    width: rowLoader.width
                    entry: rowLoader.modelData
                    onClicked: page.state.openSale(rowLoader.index)
                }
            }
            Component {
                id: emptyRow

                Item {
                    width: rowLoader.width
                }
            }
        }

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            y: -list.contentY - height - 8
            visible: list.contentY < 0
            text: list.contentY < -Theme.barHeight ? "\u21bb" : "\u2193"
            font.pixelSize: Theme.titleSize
            color: Theme.grey
        }
    }

    ItemDelegate {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: page.state.empty && !page.state.loading
        onClicked: page.state.tapEmptyState()

        contentItem: Column {
            spacing: 8

            PathIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "folder"
                color: Theme.grey
                size: 96
            }
            Label {
                objectName: "emptyStateText"
                text: page.state.emptyStateText
                font.pixelSize: Theme.entrySize
            }
        }
    }

    ProgressOverlay {
        objectName: "progressOverlay"
        running: page.state.loading
    }
}
