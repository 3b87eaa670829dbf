pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The catalogue: the goods with category and price, searched by name, reloaded by pulling down.
ScreenPage {
    id: page

    required property ProductsActivityState state

    header: TitleBar {
        title: "Каталог"
        screen: page.state

        IconButton {
            objectName: "addButton"
            iconName: "add"
            iconColor: Theme.blue
            onClicked: page.state.addProduct()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchRow {
            Layout.fillWidth: true
            text: page.state.searchText
            hint: "пошук"
            clearText: "X"
            clearColor: Theme.red
            onEdited: typed => page.state.setSearchText(typed)
            onCleared: page.state.clearSearch()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // An empty catalogue's only way on: the new-product form, as the title bar's plus.
            RaisedButton {
                objectName: "emptyAddButton"
                anchors.centerIn: parent
                visible: page.state.isEmpty
                text: "Додати"
                onClicked: page.state.addProduct()
            }

            RefreshableList {
                objectName: "productList"
                anchors.fill: parent
                visible: !page.state.isEmpty
                refreshing: page.state.refreshing
                model: page.state.rows
                onPulled: page.state.refresh()
                delegate: ItemDelegate {
                    id: row

                    required property string code
                    required property string name
                    required property string category
                    required property string price
                    required property bool tracked

                    objectName: "productRow_" + code
                    width: ListView.view.width
                    height: 60
                    leftPadding: 8
                    rightPadding: Theme.pageInset
                    onClicked: page.state.tapProduct(code)

                    contentItem: RowLayout {
                        spacing: 4

                        Label {
                            visible: row.tracked
                            text: " X "
                            color: Theme.grey
                            font.pixelSize: Theme.bodySize
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: row.tracked ? 0 : 8
                            spacing: 2

                            Label {
                                Layout.fillWidth: true
                                text: row.name
                                font.bold: true
                                font.pixelSize: Theme.bodySize
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: row.category !== ""
                                text: row.category
                                color: Theme.orange
                                font.pixelSize: Theme.smallSize
                                elide: Text.ElideRight
                            }
                        }
                        Label {
                            visible: row.price !== ""
                            text: row.price
                            font.pixelSize: Theme.amountSize
                        }
                    }
                }
            }
        }
    }
}
