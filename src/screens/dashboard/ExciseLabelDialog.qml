import QtQuick
import QtQuick.Controls
import Tovira

// The excise label of one unit sold, read with a barcode scanner. It shows while `entry` is set,
// above every screen (a weighed product's keypad included). The field takes the focus 100 ms after
// the dialog is drawn, so the scanner types into it without a tap; Enter, which the scanner sends
// after the code, or "OK" keep the label. A tap outside closes it without one.
Dialog {
    id: dialog

    property ExciseLabelEntry entry: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 400) : 0
    modal: true
    title: "Акцизна марка"
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    background: Rectangle {
        color: Theme.page
    }

    onEntryChanged: {
        field.text = entry ? entry.text : "";
        if (entry) {
            open();
            focusTimer.restart();
        } else {
            close();
        }
    }
    onOpened: focusTimer.restart()
    // Closed by a tap outside or the back action: no label.
    onClosed: {
        if (dialog.entry)
            dialog.entry.dismiss();
    }

    // The label as the entry keeps it, whoever changed it.
    Connections {
        target: dialog.entry

        function onTextChanged() {
            if (field.text !== dialog.entry.text) {
                field.text = dialog.entry.text;
                field.cursorPosition = field.text.length;
            }
        }
    }

    Timer {
        id: focusTimer

        interval: 100
        onTriggered: field.forceActiveFocus()
    }

    Column {
        width: parent.width
        spacing: 8

        TextField {
            id: field

            objectName: "exciseLabelField"
            width: parent.width
            placeholderText: "Відскануйте акцизну марку"
            // Every change is put into Latin letters at once, the cursor at its end.
            onTextChanged: {
                if (!dialog.entry)
                    return;
                dialog.entry.setText(text);
                if (text !== dialog.entry.text) {
                    text = dialog.entry.text;
                    cursorPosition = text.length;
                }
            }
            onAccepted: {
                if (dialog.entry)
                    dialog.entry.submit();
            }
        }

        Label {
            objectName: "exciseRefusal"
            width: parent.width
            visible: text !== ""
            text: dialog.entry ? dialog.entry.refusal : ""
            color: Theme.red
            wrapMode: Text.Wrap
        }

        // A refund: the check's labels of this product, ticked for the units going back.
        Label {
            width: parent.width
            visible: choiceList.count > 0
            text: dialog.entry ? dialog.entry.choiceHint : ""
            color: Theme.quietText
            wrapMode: Text.Wrap
        }
        Repeater {
            id: choiceList

            model: dialog.entry ? dialog.entry.choices : []
            delegate: CheckBox {
                required property var modelData

                objectName: "exciseChoice-" + modelData.label
                text: modelData.label
                checked: modelData.chosen
                onClicked: dialog.entry.toggle(modelData.label)
            }
        }
    }

    footer: DialogButtons {
        Button {
            objectName: "exciseOkButton"
            text: "OK"
            flat: true
            highlighted: true
            onClicked: {
                if (dialog.entry)
                    dialog.entry.submit();
            }
        }
    }
}
