pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tovira

// The cashier's home screen: category tabs, the search row, the goods of the chosen page as a
// list or a grid, and the cart button. Only the goods in sight are built: one model serves every
// page, search and mode.
ScreenPage {
    id: page

    required property DashBoardActivityState state

    header: TitleBar {
        title: "Каса"
        leading: IconButton {
            objectName: "drawerButton"
            iconName: "menu"
            onClicked: drawer.open()

            // What the shop still has to settle, counted on the button.
            Rectangle {
                objectName: "openPaymentsBadge"
                visible: page.state.drawer.openPayments > 0
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 4
                width: Math.max(height, badgeText.implicitWidth + 8)
                height: 18
                radius: height / 2
                color: Theme.red

                Label {
                    id: badgeText

                    anchors.centerIn: parent
                    text: page.state.drawer.openPayments
                    color: Theme.lightText
                    font.pixelSize: Theme.minimumSize
                    font.bold: true
                }
            }
        }
    }

    StackView.onActivated: page.state.drawer.refresh()

    DashBoardDrawer {
        id: drawer

        objectName: "drawer"
        state: page.state.drawer
        width: Math.min(page.width * 0.8, 320)
        height: page.height
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // A refund is in the cart: only the refunded check's goods can be added.
        Label {
            objectName: "refundBanner"
            Layout.fillWidth: true
            visible: text !== ""
            text: page.state.refundBanner
            padding: 8
            color: Theme.lightText
            font.bold: true
            wrapMode: Text.Wrap
            background: Rectangle {
                color: Theme.orange
            }
        }

        TabBar {
            id: tabs

            objectName: "categoryTabs"
            Layout.fillWidth: true
            visible: page.state.showsTabs
            currentIndex: page.state.currentCategory
            Material.accent: Theme.deepOrange

            Repeater {
                model: page.state.categoryNames

                TabButton {
                    required property int index
                    required property string modelData

                    objectName: "categoryTab_" + index
                    width: implicitWidth
                    text: modelData
                    onClicked: page.state.selectCategory(index)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.rowInset
            Layout.rightMargin: 4
            spacing: 4

            PathIcon {
                name: "search"
                color: Theme.quietText
            }
            TextField {
                id: searchField

                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "код або назва"
                text: page.state.searchText
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextChanged: page.state.setSearchText(text)
                onAccepted: page.state.submitSearch()
            }
            IconButton {
                objectName: "clearSearchButton"
                visible: page.state.searchText !== ""
                iconName: "close"
                iconColor: Theme.pink
                onClicked: {
                    searchField.focus = false;
                    page.state.clearSearch();
                }
            }
            IconButton {
                objectName: "viewModeButton"
                iconName: page.state.isGrid ? "list" : "grid"
                onClicked: page.state.toggleGridMode()
            }
        }

        // Both modes share the one model; the hidden view holds none, so it builds nothing.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list

                objectName: "goodsList"
                anchors.fill: parent
                visible: !page.state.isGrid
                clip: true
                model: page.state.isGrid ? null : page.state.goods
                delegate: ProductListRow {
                    width: list.width
                    onTapped: index => page.state.tapProduct(index)
                }
                ScrollIndicator.vertical: ScrollIndicator {}
            }

            GridView {
                id: grid

                readonly property int gap: 10

                objectName: "goodsGrid"
                anchors.fill: parent
                visible: page.state.isGrid
                clip: true
                leftMargin: gap
                topMargin: gap
                cellWidth: (width - gap) / page.state.columnsFor(page.width)
                cellHeight: cellWidth
                model: page.state.isGrid ? page.state.goods : null
                delegate: ProductTile {
                    width: grid.cellWidth
                    height: grid.cellHeight
                    onTapped: index => page.state.tapProduct(index)
                }
                ScrollIndicator.vertical: ScrollIndicator {}
            }
        }

        CartButton {
            id: cartButton

            objectName: "cartButton"
            Layout.fillWidth: true
            text: page.state.cartText
            pale: page.state.cartEmpty
            onClicked: page.state.openCart()
        }
    }

    ExciseLabelDialog {
        objectName: "exciseLabelDialog"
        entry: page.state.exciseEntry
    }

    ProgressOverlay {
        objectName: "progressOverlay"
        running: page.state.loading
    }

    Component.onCompleted: {
        page.state.pulse.connect(cartButton.pulse);
        page.state.start();
    }
}
