import QtQuick

// A stand-in screen for the navigator tests: shows its state's name and, when the state asks
// for it, moves on as soon as it is built (as the start page does).
Rectangle {
    id: view

    required property QtObject state

    color: "white"
    objectName: "view-" + view.state.objectName

    Text {
        text: view.state.objectName
    }

    Component.onCompleted: view.state.shown()
}
