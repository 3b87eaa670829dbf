import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// A question answered by "Ні" or "Так". `answer` is true only when "Так" closed it; a tap
// outside and the back action close it with false.
Dialog {
    id: dialog

    property string message
    // Hears the answer once the dialog has closed.
    required property DialogReply reply
    property bool answer: false

    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 400)
    modal: true
    Component.onCompleted: open()
    onClosed: reply.give(dialog.answer)
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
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
            objectName: "noButton"
            text: "Ні"
            flat: true
            highlighted: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "yesButton"
            text: "Так"
            flat: true
            Material.foreground: Theme.red
            onClicked: {
                dialog.answer = true;
                dialog.close();
            }
        }
    }
}
