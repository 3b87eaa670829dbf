pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The working shift: a closed one offers to open it; an open one shows its figures, the cash
// deposit and withdrawal rows and the close button.
ScreenPage {
    id: page

    required property ShiftActivityState state

    header: TitleBar {
        title: page.state.title
        screen: page.state
    }

    Component.onCompleted: page.state.start()

    RaisedButton {
        objectName: "openShiftButton"
        anchors.centerIn: parent
        visible: !page.state.isOpen
        text: "Відкрити зміну"
        onClicked: page.state.openShift()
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
