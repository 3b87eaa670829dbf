import QtQuick

// Stands in for the dashboard: signing in only has to get there.
Rectangle {
    required property QtObject state

    objectName: "dashBoardStandIn"
    color: "white"

    Text {
        text: "dashboard"
    }
}
