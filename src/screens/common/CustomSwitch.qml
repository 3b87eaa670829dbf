import QtQuick
import Tovira

// The percent-or-amount toggle: a pill with a white knob. Knob at the right end, "%" on blue:
// percent (`value` true); at the left end, "грн" on grey: an amount. A tap asks for the opposite
// of `value` through toggled(); the owner sets `value`, and the knob slides there in 60 ms.
Item {
    id: toggle

    property bool value: true
    // The knob is still on its way; neither text shows meanwhile.
    readonly property bool moving: knob.x !== toggle.knobEnd
    readonly property real knobEnd: toggle.value ? toggle.width - toggle.margin - knob.width : toggle.margin
    readonly property real margin: 4
    readonly property bool showsPercent: toggle.value && !toggle.moving
    readonly property bool showsAmount: !toggle.value && !toggle.moving

    signal toggled(bool newValue)

    implicitWidth: 70
    implicitHeight: 35

    Rectangle {
        objectName: "pill"
        anchors.fill: parent
        radius: 20
        color: toggle.showsAmount ? Theme.grey : Theme.blue
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 12
        visible: toggle.showsPercent
        text: "%"
        font.bold: true
        font.pixelSize: Theme.entrySize
        color: Theme.lightQuietText
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 8
        visible: toggle.showsAmount
        text: "грн"
        font.pixelSize: Theme.bodySize
        color: Theme.lightQuietText
    }

    Rectangle {
        id: knob

        objectName: "knob"
        width: 25
        height: 25
        radius: width / 2
        y: (toggle.height - height) / 2
        x: toggle.knobEnd
        color: Theme.page

        Behavior on x {
            NumberAnimation {
                duration: 60
                easing.type: Easing.Linear
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: toggle.toggled(!toggle.value)
    }
}
