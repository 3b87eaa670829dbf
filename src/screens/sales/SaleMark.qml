import QtQuick
import QtQuick.Controls
import Tovira

// A marked text of a history row; nothing when the text is empty.
Row {
    id: mark

    property string text
    property string iconName
    property color markColor

    visible: text !== ""
    spacing: 2

    PathIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: mark.iconName
        color: mark.markColor
        size: 16
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 120)
        text: mark.text
        elide: Label.ElideRight
        maximumLineCount: 1
        font.pixelSize: Theme.smallSize
    }
}
