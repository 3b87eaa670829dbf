import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The bar on top of a pushed screen: a back arrow and the title.
ToolBar {
    id: bar

    property string title
    // The screen whose back() the arrow calls; without one there is no arrow.
    property ScreenState screen: null

    // White with a hairline below; the style's shadow needs shader effects.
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
            visible: bar.screen !== null
            text: "\u2190"
            font.pixelSize: 24
            onClicked: bar.screen.back()
        }
        Label {
            Layout.fillWidth: true
            leftPadding: bar.screen === null ? 16 : 0
            text: bar.title
            elide: Label.ElideRight
            color: "black"
            font.pixelSize: 20
        }
    }
}
