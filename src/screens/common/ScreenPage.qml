import QtQuick
import QtQuick.Controls
import Tovira

// The page every screen is built on: a white background.
Page {
    background: Rectangle {
        color: Theme.page
    }
}
