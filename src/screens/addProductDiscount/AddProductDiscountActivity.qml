import QtQuick
import Tovira

// The discount of one cart line.
DiscountEntryPage {
    required property AddProductDiscountActivityState state

    entry: state
    title: "Знижка на позицію"
}
