import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The title bar of the cart and of the discount screens: the back arrow, the title in the colour
// given, and a red delete icon at the right.
ToolBar {
    id: bar

    property string title
    property color titleColor: "black"
    // The screen whose back() the arrow calls.
    property ScreenState screen: null

    signal deleteClicked

    background: Rectangle {
        implicitHeight: 56
        color: "white"

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#1f000000"
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ToolButton {
            objectName: "backButton"
            text: "\u2190"
            font.pixelSize: 24
            onClicked: bar.screen.back()
        }
        Label {
            objectName: "titleLabel"
            Layout.fillWidth: true
            text: bar.title
            elide: Label.ElideRight
            color: bar.titleColor
            font.pixelSize: 20
        }
        ToolButton {
            objectName: "deleteButton"
            contentItem: PathIcon {
                name: "delete"
                color: "#F44336"
            }
            onClicked: bar.deleteClicked()
        }
    }
}
