import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A question answered by "Ні" or "Так". `answer` is true only when "Так" closed it; a tap
// outside and the back action close it with false.
Dialog {
    id: dialog

    property string message
    property bool answer: false

    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 400)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: "white"
    }

    contentItem: Label {
        text: dialog.message
        wrapMode: Text.Wrap
        color: "black"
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
            Material.foreground: Material.color(Material.Red)
            onClicked: {
                dialog.answer = true;
                dialog.close();
            }
        }
    }
}
