import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
        font.pixelSize: Theme.headlineSize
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
            color: Theme.text
            font.pixelSize: Theme.headlineSize
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.minimumSize
        }
        Label {
            objectName: "hint"
            Layout.fillWidth: true
            leftPadding: 16
            rightPadding: 16
            horizontalAlignment: Text.AlignHCenter
            text: page.state.hint
            color: Theme.grey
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
                // The digits' own colour, the style's text on a flat button.
                contentItem: PathIcon {
                    name: "backspace"
                    color: Material.foreground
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
                contentItem: PathIcon {
                    objectName: "confirmIcon"
                    name: "check"
                    size: 33
                    color: page.state.canConfirm ? Theme.deepOrange : Theme.grey
                }
            }
        }
    }
}
