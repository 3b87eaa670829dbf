pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The working shift: a closed one offers to open it (and to print again a Z report that did not
// print); an open one shows its figures, the cash deposit and withdrawal rows, the X report and drawer
// buttons when a printer is set up, and the close button.
ScreenPage {
    id: page

    required property ShiftActivityState state

    header: TitleBar {
        title: page.state.title
        screen: page.state
    }

    Component.onCompleted: page.state.start()

    ColumnLayout {
        anchors.centerIn: parent
        visible: !page.state.isOpen
        spacing: Theme.pageInset

        RaisedButton {
            objectName: "openShiftButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Відкрити зміну"
            onClicked: page.state.openShift()
        }
        RaisedButton {
            objectName: "printZAgainButton"
            Layout.alignment: Qt.AlignHCenter
            visible: page.state.reprintOffered
            text: "Друкувати ще раз"
            onClicked: page.state.printZReportAgain()
        }
    }

    Flickable {
        anchors.fill: parent
        visible: page.state.isOpen
        contentHeight: figures.implicitHeight + 2 * Theme.pageInset
        clip: true

        ColumnLayout {
            id: figures

            x: Theme.pageInset
            y: Theme.pageInset
            width: parent.width - 2 * Theme.pageInset
            spacing: 8

            ShiftAmountRow {
                objectName: "depositRow"
                Layout.fillWidth: true
                label: "Внесення\nготівки"
                total: page.state.depositTotal
                hint: "Внести"
                amount: page.state.depositAmount
                sign: "+"
                buttonColor: Theme.blue
                onAmountEdited: text => page.state.depositAmount = text
                onTriggered: page.state.deposit()
            }
            ShiftAmountRow {
                objectName: "withdrawalRow"
                Layout.fillWidth: true
                label: "Видача\nготівки"
                total: page.state.withdrawTotal
                hint: "Видати"
                amount: page.state.withdrawalAmount
                sign: "-"
                buttonColor: Theme.orange
                onAmountEdited: text => page.state.withdrawalAmount = text
                onTriggered: page.state.withdraw()
            }
            ShiftFigure {
                Layout.fillWidth: true
                label: "Продажі"
                value: page.state.salesTotal
                strong: true
            }
            Repeater {
                model: page.state.salesLines

                ShiftFigure {
                    required property var modelData

                    Layout.fillWidth: true
                    label: modelData.label
                    value: modelData.value
                }
            }
            ShiftFigure {
                Layout.fillWidth: true
                label: "Повернення"
                value: page.state.returnTotal
                strong: true
            }
            Repeater {
                model: page.state.returnLines

                ShiftFigure {
                    required property var modelData

                    Layout.fillWidth: true
                    label: modelData.label
                    value: modelData.value
                }
            }
            ShiftFigure {
                Layout.fillWidth: true
                label: "Залишок готівки"
                value: page.state.cashLefts
                strong: true
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.pageInset
                visible: page.state.printsReports
                spacing: 8

                RaisedButton {
                    objectName: "printXReportButton"
                    Layout.fillWidth: true
                    text: "Друкувати X-звіт"
                    onClicked: page.state.printXReport()
                }
                RaisedButton {
                    objectName: "openDrawerButton"
                    Layout.fillWidth: true
                    visible: page.state.hasDrawer
                    text: "Відкрити скриньку"
                    onClicked: page.state.openDrawer()
                }
            }
            RaisedButton {
                objectName: "closeShiftButton"
                Layout.fillWidth: true
                Layout.topMargin: Theme.pageInset
                text: "Закрити зміну"
                color: Theme.red
                onClicked: page.state.closeShift()
            }
        }
    }

    ProgressOverlay {
        objectName: "progressOverlay"
        running: page.state.loading
    }
}
