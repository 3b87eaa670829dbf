pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// A choice of the product form: a title over one text button per choice, as wide as the screen; a
// tap outside closes it without a change.
Popup {
    id: dialog

    property string title
    property var choices: []

    signal chosen(int index)

    parent: Overlay.overlay
    x: 0
    y: Math.max(0, (parent ? parent.height - height : 0) / 2)
    width: parent ? parent.width : 0
    height: Math.min(implicitHeight, parent ? parent.height - 64 : 0)
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    background: Rectangle {
        color: Theme.page
        radius: Theme.buttonRadius
    }

    contentItem: ColumnLayout {
        spacing: 4

        Label {
            Layout.margins: Theme.pageInset
            text: dialog.title
            font.pixelSize: Theme.titleSize
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            clip: true
            model: dialog.choices
            delegate: ItemDelegate {
                required property var modelData
                required property int index

                objectName: "choice_" + index
                width: ListView.view.width
                text: modelData.shown
                onClicked: {
                    dialog.close();
                    dialog.chosen(index);
                }
            }
        }
    }
}
