import QtQuick
import QtQuick.Controls
import Tovira

// A list that reloads when pulled down past its top: `pulled` fires once the finger lets go far
// enough down; a spinner shows above the rows while `refreshing`.
ListView {
    id: list

    property bool refreshing: false
    readonly property real pullDistance: 64

    signal pulled

    clip: true
    boundsBehavior: Flickable.DragOverBounds
    onDragEnded: {
        if (list.verticalOvershoot < -list.pullDistance)
            list.pulled();
    }

    BusyIndicator {
        objectName: "refreshIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        z: 2
        width: 36
        height: 36
        visible: list.refreshing
        running: list.refreshing
    }
}
