pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The customers: searched by name, phone or card, reloaded by pulling down; a tap chooses the
// customer for the cart or opens the details.
ScreenPage {
    id: page

    required property CustomersActivityState state

    header: TitleBar {
        title: "Клієнти"
        screen: page.state

        IconButton {
            objectName: "addButton"
            iconName: "add"
            onClicked: page.state.addCustomer()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchRow {
            Layout.fillWidth: true
            text: page.state.searchText
            hint: "Введіть ім'я, телефон або карту"
            clearText: "Очистити"
            onEdited: typed => page.state.setSearchText(typed)
            onCleared: page.state.clearSearch()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            RaisedButton {
                objectName: "addCustomerButton"
                anchors.centerIn: parent
                visible: page.state.showsAddButton
                text: "Додати клієнта"
                onClicked: page.state.addCustomer()
            }

            RefreshableList {
                objectName: "customerList"
                anchors.fill: parent
                visible: !page.state.showsAddButton
                refreshing: page.state.refreshing
                model: page.state.rows
                onPulled: page.state.refresh()
                delegate: ItemDelegate {
                    id: row

                    required property var modelData

                    objectName: "customerRow_" + modelData.id
                    width: ListView.view.width
                    height: 64
                    leftPadding: Theme.pageInset
                    rightPadding: 8
                    onClicked: page.state.tapCustomer(modelData.id)

                    contentItem: RowLayout {
                        spacing: 8

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.name
                                font.bold: true
                                font.pixelSize: Theme.entrySize
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.tel
                                color: Theme.quietText
                                font.pixelSize: Theme.smallSize
                                elide: Text.ElideRight
                            }
                        }
                        Label {
                            visible: row.modelData.tone !== ""
                            text: row.modelData.amount
                            font.pixelSize: Theme.amountSize
                            color: row.modelData.tone === "plus" ? Theme.green : row.modelData.tone === "minus" ? Theme.red : Theme.quietText
                        }
                        PathIcon {
                            name: "chevronRight"
                            color: Theme.grey
                        }
                    }
                }
            }
        }
    }

    ProgressOverlay {
        running: page.state.loading
    }
}
