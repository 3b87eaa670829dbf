import QtQuick
import QtQuick.Controls
import Tovira

// The start page: only the name, until start-up has chosen the first screen.
ScreenPage {
    id: page

    required property MyHomePageState state

    Label {
        anchors.centerIn: parent
        text: "Tovira"
        color: Theme.text
        font.pixelSize: Theme.titleSize
    }

    Component.onCompleted: page.state.start()
}
