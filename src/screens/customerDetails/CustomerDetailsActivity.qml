pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// A customer's details: the name, then the tabs "Контакти" (discount, phone) and "Карта".
ScreenPage {
    id: page

    required property CustomerDetailsActivityState state

    header: ColumnLayout {
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: "Клієнт"
            screen: page.state

            IconButton {
                objectName: "editButton"
                iconName: "edit"
                iconColor: Theme.blue
                onClicked: page.state.edit()
            }
        }
        ItemDelegate {
            objectName: "nameButton"
            Layout.fillWidth: true
            Layout.preferredHeight: page.state.hasPhone ? 64 : 48
            leftPadding: Theme.pageInset
            onClicked: page.state.edit()
            contentItem: RowLayout {
                spacing: 8

                PathIcon {
                    name: "person"
                    color: Theme.grey
                }
                Label {
                    Layout.fillWidth: true
                    text: page.state.name
                    font.pixelSize: Theme.titleSize
                    elide: Text.ElideRight
                }
            }
        }
        TabBar {
            objectName: "tabs"
            Layout.fillWidth: true
            currentIndex: page.state.tabIndex
            onCurrentIndexChanged: page.state.setActiveTabIndex(currentIndex)

            TabButton {
                text: "Контакти"
            }
            TabButton {
                text: "Карта"
            }
        }
    }

    SwipeView {
        id: pages

        anchors.fill: parent
        clip: true
        currentIndex: page.state.tabIndex
        onCurrentIndexChanged: page.state.setActiveTabIndex(currentIndex)

        Item {
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 24

                ItemDelegate {
                    objectName: "discountButton"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: page.state.edit()
                    contentItem: ColumnLayout {
                        spacing: 4

                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Знижка"
                            color: Theme.quietText
                            font.pixelSize: Theme.bodySize
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: page.state.discountText
                            font.pixelSize: Theme.headlineSize
                        }
                    }
                }
                ItemDelegate {
                    objectName: "phoneButton"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: page.state.call()
                    contentItem: ColumnLayout {
                        spacing: 4

                        PathIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "phone"
                            color: Theme.green
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: page.state.tel
                            font.pixelSize: Theme.amountSize
                        }
                    }
                }
            }
        }
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.pageInset
                spacing: 12

                PathIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "card"
                    size: 96
                    color: Theme.grey
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 4

                    Label {
                        objectName: "cardText"
                        text: page.state.card
                        font.pixelSize: Theme.amountSize
                    }
                    IconButton {
                        objectName: "cardEditButton"
                        iconName: "edit"
                        iconColor: Theme.blue
                        onClicked: page.state.edit()
                    }
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Додавши карту клiєнта - ви зможете"
                    color: Theme.quietText
                    font.pixelSize: Theme.bodySize
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "швидко його знайти просканувавши штрих код."
                    color: Theme.quietText
                    font.pixelSize: Theme.bodySize
                }
            }
        }
    }
}
