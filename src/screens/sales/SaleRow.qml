import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira

// One operation of the history: time and fiscal number, its kind and payment types, the marks of
// discount, comment and customer, and the sum.
ItemDelegate {
    id: row

    required property var entry
    property color nameColor: row.entry.tone === "sale" ? Theme.lightGreen
                             : row.entry.tone === "refund" ? Theme.orange : Theme.blueGrey

    height: 64
    padding: 0

    contentItem: RowLayout {
        spacing: Theme.rowInset

        ColumnLayout {
            Layout.leftMargin: Theme.rowInset
            spacing: 0
            Label {
                text: row.entry.time
                font.pixelSize: Theme.entrySize
            }
            Label {
                visible: row.entry.fiscal !== ""
                text: row.entry.fiscal
                font.pixelSize: Theme.minimumSize
                color: Theme.quietText
            }
        }
        ColumnLayout {
            spacing: 0
            Label {
                objectName: "typeName"
                text: row.entry.typeName
                color: row.nameColor
                font.bold: row.entry.bold
                font.pixelSize: row.entry.tone === "sale" ? Theme.amountSize : Theme.bodySize
            }
            Label {
                text: row.entry.payType
                font.pixelSize: Theme.smallSize
                color: Theme.quietText
            }
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: marks.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            clip: true

            Row {
                id: marks

                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                SaleMark {
                    text: row.entry.discount
                    iconName: "tag"
                    markColor: Theme.red
                }
                SaleMark {
                    text: row.entry.comment
                    iconName: "edit"
                    markColor: Theme.blue
                }
                SaleMark {
                    text: row.entry.name
                    iconName: "person"
                    markColor: Theme.green
                }
            }
        }
        Label {
            Layout.rightMargin: Theme.rowInset
            text: row.entry.sum
            font.pixelSize: Theme.titleSize
        }
    }
}
