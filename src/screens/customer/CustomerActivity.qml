import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The customer form: name, phone, discount and card, then "Додати" or "Зберегти".
ScreenPage {
    id: page

    required property CustomerActivityState state

    header: TitleBar {
        title: page.state.title
        screen: page.state
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.pageInset
        spacing: 8

        LabeledField {
            Layout.fillWidth: true
            fieldName: "nameField"
            label: "Ім'я"
            hint: "..."
            text: page.state.name
            onEdited: typed => page.state.name = typed
        }
        LabeledField {
            Layout.fillWidth: true
            fieldName: "telField"
            label: "Телефон"
            hint: "067..."
            inputMethodHints: Qt.ImhDigitsOnly
            text: page.state.tel
            onEdited: typed => page.state.tel = typed
        }
        LabeledField {
            Layout.fillWidth: true
            fieldName: "discountField"
            label: "Знижка, %"
            hint: "0"
            inputMethodHints: Qt.ImhDigitsOnly
            text: page.state.discount
            onEdited: typed => page.state.discount = typed
        }
        LabeledField {
            Layout.fillWidth: true
            fieldName: "cardField"
            label: "Карта"
            hint: "..."
            inputMethodHints: Qt.ImhDigitsOnly
            text: page.state.card
            onEdited: typed => page.state.card = typed
        }
        RaisedButton {
            objectName: "saveButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: page.state.buttonText
            onClicked: page.state.save()
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
