import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// What both discount screens show: the figure field with the percent toggle at its right, and
// "Застосувати" floating at the bottom right.
ScreenPage {
    id: page

    // `title` (the page's own) names the screen.
    required property DiscountEntryState entry

    header: TitleBar {
        title: page.title
        screen: page.entry

        IconButton {
            objectName: "deleteButton"
            iconName: "delete"
            iconColor: Theme.red
            onClicked: page.entry.remove()
        }
    }

    // A tap beside the field takes the focus from it, which closes the on-screen keyboard.
    MouseArea {
        objectName: "body"
        anchors.fill: parent
        onClicked: page.forceActiveFocus()
    }

    RowLayout {
        x: page.width / 10
        y: 25
        width: page.width * 8 / 10
        height: 50
        spacing: 8

        TextField {
            id: field

            objectName: "figureField"
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: page.entry.figure
            placeholderText: page.entry.hint
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: Theme.amountSize
            color: Theme.text
            background: Item {}
            focus: true
            onTextEdited: page.entry.figure = text
            Component.onCompleted: field.forceActiveFocus()
        }
        CustomSwitch {
            objectName: "percentSwitch"
            value: page.entry.percent
            onToggled: page.entry.togglePercent()
        }
    }

    // The floating button wears the theme's secondary accent.
    RaisedButton {
        objectName: "applyButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.pageInset
        color: Theme.orange
        leftPadding: 20
        rightPadding: 20
        implicitHeight: 52
        contentItem: Row {
            spacing: 10

            PathIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "thumbUp"
                color: Theme.lightText
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "Застосувати"
                color: Theme.lightText
                font.pixelSize: Theme.entrySize
            }
        }
        onClicked: page.entry.apply()
    }
}
