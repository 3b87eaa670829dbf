import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The bar on top of a screen: a back arrow when `screen` is given (it calls screen.back()), or
// whatever `leading` holds; the title in `titleColor`; and the actions written inside the bar at
// its right end.
ToolBar {
    id: bar

    property string title
    property color titleColor: Theme.text
    property ScreenState screen: null
    // Stands where the back arrow would, e.g. the drawer's button.
    property alias leading: leadingSlot.data
    default property alias actions: actionsSlot.data

    // White with a hairline below; the style's shadow needs shader effects.
    background: Rectangle {
        implicitHeight: Theme.barHeight
        color: Theme.page

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ToolButton {
            objectName: "backButton"
            visible: bar.screen !== null
            text: "\u2190"
            font.pixelSize: Theme.iconSize
            onClicked: bar.screen.back()
        }
        // An empty slot takes no room.
        RowLayout {
            id: leadingSlot

            visible: children.length > 0
            spacing: 0
        }
        Label {
            objectName: "titleLabel"
            Layout.fillWidth: true
            leftPadding: bar.screen === null && !leadingSlot.visible ? Theme.pageInset : 0
            text: bar.title
            elide: Label.ElideRight
            color: bar.titleColor
            font.pixelSize: Theme.titleSize
        }
        RowLayout {
            id: actionsSlot

            visible: children.length > 0
            spacing: 0
        }
    }
}
