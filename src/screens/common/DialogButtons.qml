import QtQuick

// The button row at the foot of a dialog: the buttons keep the order they are written in,
// right-aligned.
Item {
    default property alias buttons: row.data

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8

    Row {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
