import QtQuick
import QtQuick.Controls
import Tovira

// A tool button that shows one of PathIcon's outlines.
ToolButton {
    id: button

    property string iconName
    property color iconColor: Theme.text

    contentItem: PathIcon {
        name: button.iconName
        color: button.iconColor
    }
}
