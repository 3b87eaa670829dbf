import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import QtQuick.Layouts
import Tovira

// The numeric keypad: the typed value over four rows of three keys. The keys never take the
// keyboard focus, so a hardware keyboard cannot press them (Escape still goes back).
ScreenPage {
    id: page

    required property KeyboardActivityState state

    readonly property int band: 24

    // A key filling its cell of the grid.
    component KeypadKey: Button {
        width: keys.width / keys.columns
        height: keys.height / keys.rows
        flat: true
        focusPolicy: Qt.NoFocus
        font.pixelSize: 25
    }

    // A 24x24 icon path of the Material set, drawn at `size`.
    component KeypadIcon: Item {
        id: icon

        property string path
        property color color: "black"
        property real size: 24

        implicitWidth: size
        implicitHeight: size

        Shape {
            anchors.centerIn: parent
            width: 24
            height: 24
            scale: icon.size / 24

            ShapePath {
                fillColor: icon.color
                strokeColor: "transparent"
                PathSvg {
                    path: icon.path
                }
            }
        }
    }

    header: TitleBar {
        title: page.state.title
        screen: page.state
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: 16
        spacing: 0

        Item {
            Layout.preferredHeight: page.band
        }
        Label {
            objectName: "value"
            Layout.fillWidth: true
            leftPadding: 16
            rightPadding: 16
            horizontalAlignment: Text.AlignHCenter
            text: page.state.value
            color: "black"
            font.pixelSize: 25
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
        }
        Label {
            objectName: "hint"
            Layout.fillWidth: true
            leftPadding: 16
            rightPadding: 16
            horizontalAlignment: Text.AlignHCenter
            text: page.state.hint
            color: Material.color(Material.Grey)
            elide: Text.ElideRight
        }
        Item {
            Layout.preferredHeight: 2 * page.band
        }
        Grid {
            id: keys

            objectName: "keys"
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 3
            rows: 4

            Repeater {
                model: [1, 2, 3, 4, 5, 6, 7, 8, 9]

                KeypadKey {
                    required property int modelData

                    objectName: "key" + modelData
                    text: modelData
                    onClicked: page.state.pressDigit(modelData)
                }
            }
            KeypadKey {
                objectName: "keyBackspace"
                onClicked: page.state.pressBackspace()
                contentItem: KeypadIcon {
                    color: Material.foreground
                    path: "M22 3H7c-.69 0-1.23.35-1.59.88L0 12l5.41 8.11c.36.53.9.89 1.59.89h15c1.1 0 2-.9 2-2V5"
                          + "c0-1.1-.9-2-2-2zm-3 12.59L17.59 17 14 13.41 10.41 17 9 15.59 12.59 12 9 8.41 10.41 7 "
                          + "14 10.59 17.59 7 19 8.41 15.41 12 19 15.59z"
                }
            }
            KeypadKey {
                objectName: "key0"
                text: "0"
                onClicked: page.state.pressDigit(0)
            }
            KeypadKey {
                objectName: "keyConfirm"
                onClicked: page.state.confirm()
                contentItem: KeypadIcon {
                    objectName: "confirmIcon"
                    size: 33
                    color: page.state.canConfirm ? Material.color(Material.DeepOrange)
                                                 : Material.color(Material.Grey)
                    path: "M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z"
                }
            }
        }
    }
}
