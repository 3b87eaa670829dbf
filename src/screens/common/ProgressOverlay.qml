import QtQuick
import QtQuick.Controls
import Tovira

// The modal progress overlay: while `running`, a translucent grey with a spinner covers the
// window, which takes no tap or key.
Popup {
    id: overlay

    property bool running: false

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    // Opened once the page is in its window: a screen may start loading while it is being built.
    visible: running && Overlay.overlay !== null
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        color: Theme.veil
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: overlay.running
    }
}
