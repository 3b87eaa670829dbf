import QtQuick
import QtQuick.Controls
import Tovira

// The common components on one page, to see that the software renderer draws them.
ScreenPage {
    header: TitleBar {
        title: "Заголовок екрана"
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        RaisedButton {
            width: parent.width
            text: "Увійти"
        }
        RaisedButton {
            width: parent.width
            text: "Недоступна"
            enabled: false
        }
        Button {
            text: "Реєстрація на my.tovira.example"
            flat: true
        }
    }

    ProgressOverlay {
        running: true
    }
}
