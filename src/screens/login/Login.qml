import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Tovira

// The sign-in screen: heading, e-mail and password, "Увійти", the cabinet's registration link and
// "Тестувати". Every rule lives in LoginState; this file lays out and binds.
ScreenPage {
    id: page

    required property LoginState state

    // A text field with a rounded deep-orange outline, a label that floats onto the outline once the
    // field has focus or text, and room on the left for an icon placed as its child.
    component OutlinedField: TextField {
        id: field

        property string label

        leftPadding: 44
        rightPadding: 12
        topPadding: 16
        bottomPadding: 16
        color: Theme.text
        font.pixelSize: Theme.entrySize
        // The cursor and the selection take the outline's colour.
        Material.accent: Theme.deepOrange
        background: Rectangle {
            radius: 5
            color: Theme.page
            border.color: Theme.deepOrange
            border.width: field.activeFocus ? 2 : 1
        }

        Label {
            readonly property bool floated: field.activeFocus || field.length > 0

            x: floated ? 8 : field.leftPadding
            y: floated ? -height / 2 : (field.height - height) / 2
            leftPadding: floated ? 4 : 0
            rightPadding: leftPadding
            text: field.label
            font.pixelSize: floated ? Theme.minimumSize : Theme.entrySize
            color: floated ? Theme.deepOrange : Theme.grey
            background: Rectangle {
                color: Theme.page
            }
        }
    }

    // What a sign-in button shows: its icon, or a progress circle of the same size while busy.
    component ButtonFace: Item {
        id: face

        property string text
        property color tint
        property bool busy
        property Component glyph

        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row

            anchors.centerIn: parent
            spacing: 8

            Item {
                width: Theme.iconSize
                height: Theme.iconSize
                anchors.verticalCenter: parent.verticalCenter

                Loader {
                    anchors.fill: parent
                    visible: !face.busy
                    sourceComponent: face.glyph
                }
                BusyIndicator {
                    anchors.fill: parent
                    padding: 0
                    visible: face.busy
                    running: face.busy
                    Material.accent: face.tint
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: face.text
                color: face.tint
                font.pixelSize: Theme.noteSize
                font.weight: Font.Medium
            }
        }
    }

    component MailIcon: Shape {
        id: mail

        property color color

        width: 24
        height: 24

        ShapePath {
            strokeColor: mail.color
            strokeWidth: 2
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            startX: 3
            startY: 5
            PathLine { x: 21; y: 5 }
            PathLine { x: 21; y: 19 }
            PathLine { x: 3; y: 19 }
            PathLine { x: 3; y: 5 }
            PathLine { x: 12; y: 12.5 }
            PathLine { x: 21; y: 5 }
        }
    }

    component LockIcon: Shape {
        id: lock

        property color color

        width: 24
        height: 24

        ShapePath {
            strokeColor: lock.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            startX: 8
            startY: 11
            PathLine { x: 8; y: 7.5 }
            PathArc { x: 16; y: 7.5; radiusX: 4; radiusY: 4 }
            PathLine { x: 16; y: 11 }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: lock.color
            startX: 5
            startY: 10
            PathLine { x: 19; y: 10 }
            PathLine { x: 19; y: 21 }
            PathLine { x: 5; y: 21 }
            PathLine { x: 5; y: 10 }
        }
    }

    // A finger touching, with a ripple above it.
    component TouchIcon: Shape {
        id: touch

        property color color

        width: 24
        height: 24

        ShapePath {
            strokeColor: touch.color
            strokeWidth: 1.5
            fillColor: "transparent"
            startX: 6.5
            startY: 9
            PathArc { x: 17.5; y: 9; radiusX: 5.5; radiusY: 5.5 }
        }
        ShapePath {
            strokeColor: touch.color
            strokeWidth: 3.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 12
            startY: 9
            PathLine { x: 12; y: 16 }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: touch.color
            startX: 10
            startY: 14
            PathLine { x: 18; y: 14 }
            PathLine { x: 17; y: 22 }
            PathLine { x: 11; y: 22 }
            PathLine { x: 8; y: 17 }
            PathLine { x: 10; y: 14 }
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.implicitHeight + 16
        clip: true

        ColumnLayout {
            id: column

            x: page.width / 10
            y: 10
            width: page.width - 2 * x
            spacing: 0

            Row {
                objectName: "heading"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 35

                Text {
                    text: "T"
                    color: Theme.deepOrange
                    font: heading.font
                }
                Text {
                    id: heading

                    text: "ovira"
                    color: Theme.text
                    font.family: page.state.headingFontFamily
                    font.pixelSize: Theme.headlineSize
                    font.bold: true
                }
            }

            Item {
                Layout.preferredHeight: 50
            }

            OutlinedField {
                id: emailField

                objectName: "emailField"
                Layout.fillWidth: true
                label: "Email"
                text: page.state.email
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                EnterKey.type: Qt.EnterKeyNext
                onTextChanged: page.state.email = text
                onAccepted: passwordField.forceActiveFocus()

                MailIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.green
                }
            }

            Item {
                Layout.preferredHeight: 16
            }

            OutlinedField {
                id: passwordField

                objectName: "passwordField"
                Layout.fillWidth: true
                label: "Пароль"
                text: page.state.password
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeyDone
                onTextChanged: page.state.password = text
                onAccepted: page.state.login()

                LockIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.green
                }
            }

            RaisedButton {
                objectName: "loginButton"
                Layout.fillWidth: true
                text: "Увійти"
                onClicked: page.state.login()

                contentItem: ButtonFace {
                    objectName: "loginFace"
                    text: "Увійти"
                    tint: Theme.lightText
                    busy: page.state.loginInProgress
                    glyph: Component {
                        LockIcon {
                            color: Theme.lightText
                        }
                    }
                }
            }

            Button {
                objectName: "registrationButton"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                // A flat button of the theme: its text in the accent.
                highlighted: true
                text: page.state.registrationLabel
                onClicked: page.state.openRegistration()
            }

            Button {
                id: testButton

                objectName: "testButton"
                Layout.fillWidth: true
                text: "Тестувати"
                onClicked: page.state.testLogin()

                // White without a shadow; a pressed tap shows as a light grey.
                background: Rectangle {
                    implicitHeight: 40
                    y: testButton.topInset
                    height: testButton.height - testButton.topInset - testButton.bottomInset
                    radius: Theme.buttonRadius
                    color: testButton.down ? Theme.pressedRow : Theme.page
                }

                contentItem: ButtonFace {
                    objectName: "testFace"
                    text: "Тестувати"
                    tint: Theme.grey
                    busy: page.state.testInProgress
                    glyph: Component {
                        TouchIcon {
                            color: Theme.grey
                        }
                    }
                }
            }
        }
    }

    ProgressOverlay {
        objectName: "signedInOverlay"
        running: page.state.signedIn
    }
}
