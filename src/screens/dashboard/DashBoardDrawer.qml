pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The dashboard's side drawer: who works at which cash register, the way to every other screen, the
// web cabinet and sign-out. Its header is read from the session each time it opens.
Drawer {
    id: drawer

    required property DashBoardDrawerState state

    // One bold line of the list; `action` runs on a tap.
    component Entry: ItemDelegate {
        id: entry

        property color textColor: Theme.text
        property string iconName

        contentItem: RowLayout {
            spacing: 8

            Label {
                text: entry.text
                color: entry.textColor
                font.bold: true
                font.pixelSize: Theme.amountSize
            }
            PathIcon {
                visible: entry.iconName !== ""
                name: entry.iconName
                color: entry.textColor
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }

    background: Rectangle {
        color: Theme.page
    }
    onAboutToShow: drawer.state.refresh()

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column

            width: parent.width
            spacing: 0

            Item {
                Layout.preferredHeight: 50
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.pageInset
                Layout.rightMargin: Theme.pageInset
                spacing: 4

                Label {
                    objectName: "cashierLine"
                    Layout.fillWidth: true
                    text: drawer.state.cashierName
                    font.bold: true
                    font.pixelSize: Theme.amountSize
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    Layout.fillWidth: true

                    Label {
                        objectName: "terminalLine"
                        Layout.fillWidth: true
                        text: drawer.state.terminalLine
                        font.bold: true
                        font.pixelSize: Theme.amountSize
                        wrapMode: Text.Wrap
                    }
                    ToolButton {
                        id: settingsButton

                        objectName: "terminalSettingsButton"
                        // As tall as its line, so the address follows right under it.
                        Layout.preferredHeight: 30
                        padding: 2
                        contentItem: PathIcon {
                            name: "settings"
                            size: 22
                            color: Theme.blue
                        }
                        ToolTip.visible: hovered || pressed
                        ToolTip.text: "Налаштування каси"
                        onClicked: drawer.state.openTerminalSettings()
                    }
                }
                Label {
                    objectName: "addressLine"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: drawer.state.addressLine
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    objectName: "fiscalLine"
                    spacing: 0

                    Rectangle {
                        Layout.preferredWidth: drawer.state.fiscal ? 16 : 18
                        Layout.preferredHeight: Layout.preferredWidth
                        radius: width / 2
                        color: drawer.state.fiscal ? Theme.green : Theme.red
                    }
                    Label {
                        Layout.leftMargin: drawer.state.fiscal ? 6 : 0
                        text: drawer.state.fiscal ? "фіскальний режим" : " Не фіскальный режим"
                        font.pixelSize: drawer.state.fiscal ? Theme.bodySize : font.pixelSize
                    }
                }
            }
            MenuSeparator {
                Layout.fillWidth: true
            }
            Entry {
                objectName: "cashEntry"
                Layout.fillWidth: true
                text: "Каса"
                onClicked: drawer.close()
            }
            Entry {
                objectName: "devicesEntry"
                Layout.fillWidth: true
                text: "Пристрої"
                onClicked: { drawer.close(); drawer.state.openDevices(); }
            }
            Entry {
                objectName: "shiftEntry"
                Layout.fillWidth: true
                text: "Зміна"
                onClicked: { drawer.close(); drawer.state.openShift(); }
            }
            Entry {
                objectName: "openPaymentsEntry"
                Layout.fillWidth: true
                text: drawer.state.openPayments > 0 ? "Незавершені оплати (" + drawer.state.openPayments + ")"
                                                     : "Незавершені оплати"
                textColor: drawer.state.openPayments > 0 ? Theme.red : Theme.text
                onClicked: { drawer.close(); drawer.state.openOpenPayments(); }
            }
            Entry {
                objectName: "productsEntry"
                Layout.fillWidth: true
                text: "Каталог"
                onClicked: { drawer.close(); drawer.state.openProducts(); }
            }
            Entry {
                objectName: "customersEntry"
                Layout.fillWidth: true
                text: "Клієнти"
                onClicked: { drawer.close(); drawer.state.openCustomers(); }
            }
            Entry {
                objectName: "salesEntry"
                Layout.fillWidth: true
                text: "Чеки"
                onClicked: { drawer.close(); drawer.state.openSales(); }
            }
            MenuSeparator {
                Layout.fillWidth: true
            }
            Entry {
                objectName: "cabinetEntry"
                Layout.fillWidth: true
                text: "Кабінет"
                textColor: Theme.blueGrey
                iconName: "doubleArrow"
                onClicked: drawer.state.openCabinet()
            }
            Entry {
                objectName: "logoutEntry"
                Layout.fillWidth: true
                text: "Вийти"
                textColor: Theme.red
                onClicked: { drawer.close(); drawer.state.logout(); }
            }
        }
    }
}
