import QtQuick
import QtQuick.Controls

// The page every screen is built on: a white background.
Page {
    background: Rectangle {
        color: "white"
    }
}
