import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The dashboard's bar: the drawer button and the title "Каса".
ToolBar {
    id: bar

    signal menuClicked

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
            objectName: "drawerButton"
            contentItem: DashIcon {
                name: "menu"
            }
            onClicked: bar.menuClicked()
        }
        Label {
            Layout.fillWidth: true
            text: "Каса"
            elide: Label.ElideRight
            color: "black"
            font.pixelSize: 20
        }
    }
}
