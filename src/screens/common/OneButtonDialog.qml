import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// A message with one "ok" button. A tap outside does not close it; only the button and the
// back action do.
Dialog {
    id: dialog

    property string message
    // Hears the answer once the dialog has closed.
    required property DialogReply reply

    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 400)
    modal: true
    Component.onCompleted: open()
    onClosed: reply.give(false)
    focus: true
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        color: Theme.page
    }

    contentItem: Label {
        text: dialog.message
        wrapMode: Text.Wrap
        color: Theme.text
    }

    footer: DialogButtons {
        Button {
            objectName: "okButton"
            text: "ok"
            flat: true
            highlighted: true
            onClicked: dialog.close()
        }
    }
}
