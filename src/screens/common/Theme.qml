pragma Singleton

import QtQuick

// The look every screen shares: the light theme's colours, the type sizes by role and the few sizes
// that recur. The colours are shades of the Material palette, named by what they mark.
QtObject {
    // The light theme: white pages and bars, black text.
    readonly property color page: "white"
    readonly property color text: "black"
    // Text and icons on a coloured ground: the orange buttons, the toggle, a product tile's band.
    readonly property color lightText: "white"
    readonly property color lightQuietText: "#b3ffffff" // white at 70 %

    // Orange is the theme's secondary accent: the controls' own highlights, the wide buttons at a
    // screen's foot, the refund marks and the line-discount action.
    readonly property color orange: "#FF9800"
    readonly property color paleOrange: "#FFCC80" // the foot button while there is nothing to pay
    // Deep orange marks the raised buttons, the sign-in outlines, the selected category, excise
    // labels and a keypad value that can be confirmed.
    readonly property color deepOrange: "#FF5722"

    readonly property color red: "#F44336" // removal, discounts, low stock, "Так"
    readonly property color green: "#4CAF50" // the customer; the sign-in field icons
    readonly property color blue: "#2196F3" // the toggle on percent
    readonly property color blueGrey: "#607D8B" // history rows other than sales and refunds
    readonly property color lightGreen: "#8BC34A" // a sale in the history
    readonly property color pink: "#E91E63" // clearing the search
    readonly property color grey: "#9E9E9E" // inactive marks, hints, the quiet sign-in button
    readonly property color quietText: "#808080" // units, unit prices, stock, crossed-out sums

    readonly property color hairline: "#1f000000" // black at 12 %: under bars and rows
    readonly property color pressedRow: "#eeeeee"
    readonly property color disabledFill: "#1f000000" // black at 12 %: a raised button out of use
    readonly property color shadow: "#26000000" // black at 15 %
    readonly property color band: "#73000000" // black at 45 %, under a tile's texts
    readonly property color veil: "#4d808080" // grey at 30 %, over a busy screen

    // Type sizes by role.
    readonly property int headlineSize: 25 // the brand heading, the keypad's value and digits
    readonly property int titleSize: 20 // title bars, the start page, the cart's totals
    readonly property int amountSize: 18 // sums, prices, the foot buttons, a discount figure
    readonly property int entrySize: 16 // typed text, a line's quantity, a tile's name
    readonly property int noteSize: 15 // the cart's coloured lines, the sign-in buttons' labels
    readonly property int bodySize: 14 // product names
    readonly property int smallSize: 13 // stock lines, excise labels
    readonly property int minimumSize: 12 // a floated field label; the least a long name shrinks to

    // Sizes that recur.
    readonly property int barHeight: 56 // title bars and the foot buttons
    readonly property int iconSize: 24
    readonly property int buttonRadius: 4
    readonly property int rowInset: 12 // from the screen's side to a row's text
    readonly property int pageInset: 16

    // A pressed button shows its colour a little darker.
    function pressed(colour: color): color {
        return Qt.darker(colour, 1.15);
    }
}
