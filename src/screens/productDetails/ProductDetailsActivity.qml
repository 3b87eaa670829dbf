pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// A tracked product's stock movements under day headings; "No  Sales" while there are none.
ScreenPage {
    id: page

    required property ProductDetailsActivityState state

    header: TitleBar {
        title: "Stock Movement"
        screen: page.state

        IconButton {
            objectName: "editButton"
            iconName: "edit"
            onClicked: page.state.edit()
        }
    }

    Component.onCompleted: page.state.start()

    Label {
        objectName: "noSalesLabel"
        anchors.centerIn: parent
        visible: page.state.isEmpty
        text: "No  Sales"
        color: Theme.quietText
        font.pixelSize: Theme.amountSize
    }

    RefreshableList {
        objectName: "movementList"
        anchors.fill: parent
        visible: !page.state.isEmpty
        refreshing: page.state.refreshing
        model: page.state.rows
        onPulled: page.state.refresh()
        onAtYEndChanged: {
            if (atYEnd && contentY >= 0 && verticalOvershoot <= 0)
                page.state.reachedEnd();
        }
        delegate: Loader {
            id: item

            required property var modelData

            width: ListView.view.width
            sourceComponent: modelData.kind === "heading" ? heading : modelData.kind === "stock" ? movement : other

            Component {
                id: heading

                ColumnLayout {
                    spacing: 4

                    Rectangle {
                        Layout.fillWidth: true
                        height: 1
                        color: Theme.hairline
                    }
                    Label {
                        Layout.leftMargin: Theme.pageInset
                        Layout.bottomMargin: 4
                        text: item.modelData.text
                        color: Theme.grey
                        font.pixelSize: Theme.bodySize
                    }
                }
            }
            Component {
                id: movement

                RowLayout {
                    height: 56
                    spacing: 8

                    PathIcon {
                        Layout.leftMargin: Theme.pageInset
                        name: item.modelData.down ? "arrowDown" : "arrowUp"
                        color: item.modelData.down ? Theme.red : Theme.green
                    }
                    Label {
                        Layout.fillWidth: true
                        text: item.modelData.text
                        font.bold: true
                        font.pixelSize: Theme.entrySize
                        color: item.modelData.down ? Theme.red : Theme.green
                    }
                    ColumnLayout {
                        Layout.rightMargin: Theme.pageInset
                        spacing: 2

                        Label {
                            Layout.alignment: Qt.AlignRight
                            text: item.modelData.time
                            font.pixelSize: Theme.bodySize
                        }
                        Label {
                            Layout.alignment: Qt.AlignRight
                            visible: item.modelData.sale !== ""
                            text: item.modelData.sale
                            color: Theme.quietText
                            font.pixelSize: Theme.smallSize
                        }
                    }
                }
            }
            Component {
                id: other

                Item {
                    height: 56
                }
            }
        }
    }

    ProgressOverlay {
        running: page.state.loading
    }
}
