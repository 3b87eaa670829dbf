import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// The sale is done: what was paid, the change, the check's QR code and page, the receipt, the next sale.
ScreenPage {
    id: page

    required property CompleteActivityState state

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.pageInset
        spacing: 8

        Item {
            Layout.fillHeight: true
        }
        Rectangle {
            objectName: "checkMark"
            readonly property real side: Math.min(page.width / 4, 100)
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: side
            implicitHeight: side
            radius: side / 2
            color: "#A5D6A7"

            PathIcon {
                anchors.centerIn: parent
                name: "check"
                color: Theme.lightText
                size: parent.side * 0.6
            }
        }
        Label {
            objectName: "changeLabel"
            Layout.alignment: Qt.AlignHCenter
            visible: page.state.changeText !== ""
            text: page.state.changeText
            font.pixelSize: Theme.headlineSize * 1.4
            font.bold: true
            color: Theme.green
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            objectName: "paidLabel"
            Layout.alignment: Qt.AlignHCenter
            text: page.state.paidText
            font.pixelSize: Theme.titleSize
            color: Theme.text
            horizontalAlignment: Text.AlignHCenter
        }
        Item {
            implicitHeight: Theme.entrySize
        }
        Image {
            objectName: "qrPicture"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(page.width * 0.6, 240)
            Layout.preferredHeight: Layout.preferredWidth
            visible: page.state.qrSource !== ""
            source: page.state.qrSource
            fillMode: Image.PreserveAspectFit
            smooth: false
        }
        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            RaisedButton {
                objectName: "viewCheckButton"
                Layout.fillWidth: true
                text: "Переглянути чек"
                onClicked: page.state.viewCheck()
            }
            RaisedButton {
                objectName: "printButton"
                visible: page.state.canPrint
                enabled: !page.state.printing
                text: "Друк"
                onClicked: page.state.printReceipt()
            }
        }
    }

    footer: FootButton {
        objectName: "newCheckButton"
        text: "Новий чек"
        onClicked: page.state.newCheck()
    }
}
