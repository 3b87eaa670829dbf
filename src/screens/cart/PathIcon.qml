import QtQuick
import QtQuick.Shapes

// A small icon drawn from its outline on a 24 x 24 grid, so the screens need no image files or
// icon fonts. `name` is one of the outlines below.
Item {
    id: icon

    property string name
    property color color: "black"
    property real size: 24

    readonly property var outlines: ({
            "delete": "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z",
            "clear": "M12 2C6.47 2 2 6.47 2 12s4.47 10 10 10 10-4.47 10-10S17.53 2 12 2zm5 13.59L15.59 17 12 13.41 8.41 17 7 15.59 10.59 12 7 8.41 8.41 7 12 10.59 15.59 7 17 8.41 13.41 12 17 15.59z",
            "thumbUp": "M1 21h4V9H1v12zm22-11c0-1.1-.9-2-2-2h-6.31l.95-4.57.03-.32c0-.41-.17-.79-.44-1.06L14.17 1 7.59 7.59C7.22 7.95 7 8.45 7 9v10c0 1.1.9 2 2 2h9c.83 0 1.54-.5 1.84-1.22l3.02-7.05c.09-.23.14-.47.14-.73v-2z",
            "percent": "M7.5 4a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7zM7.5 6a1.5 1.5 0 1 0 0 3a1.5 1.5 0 1 0 0-3zM16.5 13a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7zM16.5 15a1.5 1.5 0 1 0 0 3a1.5 1.5 0 1 0 0-3zM5.4 20L4 18.6L18.6 4L20 5.4z"
        })

    implicitWidth: size
    implicitHeight: size

    // Centred, so the icon stays in the middle when a button gives it more room.
    Shape {
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: icon.size / 24

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillColor: icon.color
            fillRule: ShapePath.OddEvenFill

            PathSvg {
                path: icon.outlines[icon.name] || ""
            }
        }
    }
}
