import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tovira

// The search row under a list's title: a search sign, the field and, while something is typed, the
// button that empties it.
RowLayout {
    id: row

    property string text
    property string hint
    property string clearText
    property color clearColor: Theme.orange

    signal edited(string text)
    signal cleared

    spacing: 8

    PathIcon {
        Layout.leftMargin: Theme.pageInset
        name: "search"
        color: Theme.grey
    }
    TextField {
        objectName: "searchField"
        Layout.fillWidth: true
        Layout.rightMargin: row.text === "" ? Theme.pageInset : 0
        text: row.text
        placeholderText: row.hint
        font.pixelSize: Theme.entrySize
        onTextEdited: row.edited(text)
    }
    Button {
        objectName: "clearSearchButton"
        Layout.rightMargin: 8
        visible: row.text !== ""
        flat: true
        text: row.clearText
        Material.foreground: row.clearColor
        onClicked: row.cleared()
    }
}
