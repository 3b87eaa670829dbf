import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The product form: name, price, category, barcode, description, unit, tax group and UKTZED code,
// then "Додати" or "Зберегти"; an edit has the delete button in the title bar.
ScreenPage {
    id: page

    required property ProductActivityState state

    function openChoice(chooser) {
        choiceDialog.chooser = chooser;
        choiceDialog.title = page.state.chooserTitle(chooser);
        choiceDialog.choices = page.state.choices(chooser);
        choiceDialog.open();
    }

    header: TitleBar {
        title: page.state.title
        screen: page.state

        IconButton {
            objectName: "deleteButton"
            visible: page.state.editing
            iconName: "delete"
            iconColor: Theme.red
            onClicked: page.state.remove()
        }
    }

    // A tap outside the fields puts the keyboard away.
    MouseArea {
        anchors.fill: parent
        onClicked: page.forceActiveFocus()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 2 * Theme.pageInset
        clip: true

        ColumnLayout {
            id: form

            x: Theme.pageInset
            y: Theme.pageInset
            width: parent.width - 2 * Theme.pageInset
            spacing: 4

            LabeledField {
                Layout.fillWidth: true
                fieldName: "nameField"
                label: "Назва"
                hint: "Назва"
                text: page.state.name
                onEdited: typed => page.state.name = typed
            }
            LabeledField {
                Layout.fillWidth: true
                fieldName: "priceField"
                label: "Ціна"
                hint: "0.00"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: DecimalTextInputFormatter {
                    decimals: 2
                }
                text: page.state.price
                onEdited: typed => page.state.price = typed
            }
            ChoiceLine {
                objectName: "categoryLine"
                Layout.fillWidth: true
                label: "Категорія"
                shown: page.state.categoryText
                shownColor: Theme.orange
                onTapped: page.openChoice(ProductActivityState.Category)
            }
            LabeledField {
                Layout.fillWidth: true
                fieldName: "barcodeField"
                label: "Штрихкод"
                hint: "Штрихкод"
                text: page.state.barcode
                onEdited: typed => page.state.barcode = typed
            }
            TextArea {
                objectName: "descriptionField"
                Layout.fillWidth: true
                Layout.maximumHeight: 5 * font.pixelSize * 1.6
                placeholderText: "Опис"
                wrapMode: TextArea.Wrap
                font.pixelSize: Theme.entrySize
                text: page.state.description
                onTextChanged: page.state.description = text
            }
            ChoiceLine {
                objectName: "unitLine"
                Layout.fillWidth: true
                label: "Од. виміру"
                shown: page.state.unitText
                onTapped: page.openChoice(ProductActivityState.Unit)
            }
            ChoiceLine {
                objectName: "taxGroupLine"
                Layout.fillWidth: true
                label: "Податкова група"
                shown: page.state.taxGroupText
                onTapped: page.openChoice(ProductActivityState.TaxGroup)
            }
            LabeledField {
                Layout.fillWidth: true
                fieldName: "uktzedField"
                label: "УКТЗЕД"
                hint: "якщо підакцизний товар"
                text: page.state.uktzed
                onEdited: typed => page.state.uktzed = typed
            }
        }
    }

    footer: FootButton {
        objectName: "saveButton"
        text: page.state.buttonText
        onClicked: page.state.save()
    }

    ChoiceDialog {
        id: choiceDialog

        property int chooser: ProductActivityState.Category

        onChosen: index => page.state.choose(chooser, index)
    }

    ProgressOverlay {
        running: page.state.loading
    }
}
