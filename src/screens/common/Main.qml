import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The application window: the light theme and the stack of screens the navigator drives.
ApplicationWindow {
    id: window

    // Moves the stack of screens; the Escape key and the system back key are its back action.
    required property QuickNavigator navigator

    objectName: "mainWindow"
    title: "Tovira"
    width: 400
    height: 780
    visible: true
    color: Theme.page
    Material.theme: Material.Light
    Material.primary: Theme.page
    // Orange is the secondary accent; raised buttons and the marks that ask for it wear deep orange.
    Material.accent: Theme.orange
    // Texts show exactly as written: no capitals added to button labels.
    font.capitalization: Font.MixedCase

    ScreenStack {
        objectName: "screenStack"
        navigator: window.navigator
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: window.navigator.back()
        Keys.onBackPressed: window.navigator.back()
    }
}
