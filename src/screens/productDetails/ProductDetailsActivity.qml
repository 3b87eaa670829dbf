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

    // Started once the page is in the window, where the overlay of its first load can open.
    Component.onCompleted: Qt.callLater(page.state.start)

    Label {
        objectName: "noSalesLabel"
        anchors.centerIn: parent
        visible: page.state.isEmpty
        text: "No  Sales"
        color: Theme.quietText
        font.pixelSize: Theme.amountSize
    }

    RefreshableList {
        id: movementList

        // At its end, and not pulled past it.
        function askAtEnd() {
            if (atYEnd && contentY >= 0 && verticalOvershoot <= 0)
                page.state.reachedEnd();
        }

        objectName: "movementList"
        anchors.fill: parent
        visible: !page.state.isEmpty
        refreshing: page.state.refreshing
        model: page.state.rows
        onPulled: page.state.refresh()
        onAtYEndChanged: askAtEnd()
        // A page that leaves the list shorter than the view leaves its end in sight: the next one is
        // asked for without a scroll, once the rows are laid out.
        onCountChanged: Qt.callLater(movementList.askAtEnd)
        // One delegate for every kind of row; an item of an unknown kind is an empty row.
        delegate: Item {
            id: item

            required property var modelData
            readonly property bool isHeading: modelData.kind === "heading"
            readonly property bool isMovement: modelData.kind === "stock"

            width: ListView.view.width
            height: isHeading ? heading.implicitHeight : 56

            ColumnLayout {
                id: heading

                width: parent.width
                visible: item.isHeading
                spacing: 4

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.hairline
                }
                Label {
                    Layout.leftMargin: Theme.pageInset
                    Layout.bottomMargin: 4
                    text: item.isHeading ? item.modelData.text : ""
                    color: Theme.grey
                    font.pixelSize: Theme.bodySize
                }
            }
            RowLayout {
                anchors.fill: parent
                visible: item.isMovement
                spacing: 8

                PathIcon {
                    Layout.leftMargin: Theme.pageInset
                    name: item.modelData.down ? "arrowDown" : "arrowUp"
                    color: item.modelData.down ? Theme.red : Theme.green
                }
                Label {
                    Layout.fillWidth: true
                    text: item.isMovement ? item.modelData.text : ""
                    font.bold: true
                    font.pixelSize: Theme.entrySize
                    color: item.modelData.down ? Theme.red : Theme.green
                }
                ColumnLayout {
                    Layout.rightMargin: Theme.pageInset
                    spacing: 2

                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: item.isMovement ? item.modelData.time : ""
                        font.pixelSize: Theme.bodySize
                    }
                    Label {
                        Layout.alignment: Qt.AlignRight
                        visible: item.isMovement && item.modelData.sale !== ""
                        text: item.isMovement ? item.modelData.sale : ""
                        color: Theme.quietText
                        font.pixelSize: Theme.smallSize
                    }
                }
            }
        }
    }

    ProgressOverlay {
        running: page.state.loading
    }
}
