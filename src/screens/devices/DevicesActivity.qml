import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The counter's devices: the receipt printer, the POS terminal and the bridge, saved together.
ScreenPage {
    id: page

    required property DevicesActivityState state

    header: TitleBar {
        title: "Пристрої"
        screen: page.state
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column

            x: Theme.rowInset
            y: 16
            width: flick.width - 2 * Theme.rowInset
            spacing: 10

            Label {
                text: "Принтер чеків"
                font.pixelSize: Theme.amountSize
                font.bold: true
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6

                Repeater {
                    model: [{ "key": "none", "text": "Немає" }, { "key": "network", "text": "Мережа" },
                            { "key": "usb", "text": "USB" }, { "key": "file", "text": "Файл" }]

                    RadioButton {
                        required property var modelData

                        objectName: "printer_" + modelData.key
                        text: modelData.text
                        checked: page.state.form.printerKind === modelData.key
                        onClicked: page.state.set("printerKind", modelData.key)
                    }
                }
            }
            LabeledField {
                Layout.fillWidth: true
                visible: page.state.form.printerKind === "network"
                fieldName: "printerHostField"
                label: "Адреса"
                hint: "192.168.0.50"
                text: page.state.form.printerHost
                onEdited: typed => page.state.set("printerHost", typed)
            }
            LabeledField {
                Layout.fillWidth: true
                visible: page.state.form.printerKind === "network"
                fieldName: "printerPortField"
                label: "Порт"
                hint: "9100"
                inputMethodHints: Qt.ImhDigitsOnly
                text: page.state.form.printerPort
                onEdited: typed => page.state.set("printerPort", typed)
            }
            RowLayout {
                Layout.fillWidth: true
                visible: page.state.form.printerKind === "usb"
                spacing: 12

                Label {
                    Layout.preferredWidth: 110
                    text: "Пристрій"
                    color: Theme.quietText
                    font.pixelSize: Theme.bodySize
                }
                ComboBox {
                    objectName: "usbDeviceBox"
                    Layout.fillWidth: true
                    model: page.state.usbDevices
                    displayText: page.state.usbDevices.length > 0 ? currentText : "Принтерів USB не знайдено"
                    currentIndex: page.state.usbDevices.indexOf(page.state.form.printerDevice)
                    onActivated: index => page.state.set("printerDevice", page.state.usbDevices[index])
                }
                RaisedButton {
                    text: "Оновити"
                    onClicked: page.state.findUsbPrinters()
                }
            }
            LabeledField {
                Layout.fillWidth: true
                visible: page.state.form.printerKind === "file"
                fieldName: "printerFileField"
                label: "Файл"
                hint: "/home/kasa/receipts.txt"
                text: page.state.form.printerFile
                onEdited: typed => page.state.set("printerFile", typed)
            }
            RowLayout {
                Layout.fillWidth: true
                visible: page.state.form.printerKind !== "none"
                spacing: 12

                Label {
                    Layout.preferredWidth: 110
                    text: "Профіль"
                    color: Theme.quietText
                    font.pixelSize: Theme.bodySize
                }
                ComboBox {
                    objectName: "profileBox"
                    Layout.fillWidth: true
                    model: page.state.profiles
                    currentIndex: page.state.profiles.indexOf(page.state.form.printerProfile)
                    onActivated: index => page.state.set("printerProfile", page.state.profiles[index])
                }
            }

            Label {
                Layout.topMargin: 12
                text: "POS-термінал"
                font.pixelSize: Theme.amountSize
                font.bold: true
            }
            LabeledField {
                Layout.fillWidth: true
                fieldName: "terminalHostField"
                label: "Адреса"
                hint: "192.168.0.222"
                text: page.state.form.terminalHost
                onEdited: typed => page.state.set("terminalHost", typed)
            }
            LabeledField {
                Layout.fillWidth: true
                fieldName: "terminalPortField"
                label: "Порт"
                hint: "2000"
                inputMethodHints: Qt.ImhDigitsOnly
                text: page.state.form.terminalPort
                onEdited: typed => page.state.set("terminalPort", typed)
            }
            RaisedButton {
                objectName: "checkTerminalButton"
                text: "Перевірити зв'язок"
                enabled: !page.state.busy
                onClicked: page.state.checkTerminal()
            }

            Label {
                Layout.topMargin: 12
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "Міст для програм на цьому комп'ютері"
                font.pixelSize: Theme.amountSize
                font.bold: true
            }
            LabeledField {
                Layout.fillWidth: true
                fieldName: "bridgePortField"
                label: "Порт"
                hint: "5004"
                inputMethodHints: Qt.ImhDigitsOnly
                text: page.state.form.bridgePort
                onEdited: typed => page.state.set("bridgePort", typed)
            }

            RaisedButton {
                objectName: "saveDevicesButton"
                Layout.topMargin: 16
                Layout.fillWidth: true
                text: "Зберегти"
                onClicked: page.state.save()
            }
        }
    }
}
