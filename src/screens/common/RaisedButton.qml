import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The raised button of the theme: deep orange with white text.
Button {
    highlighted: true
    Material.accent: Material.DeepOrange
    Material.foreground: "white"
}
