import QtQuick
import Tovira

// The discount on the whole check.
DiscountEntryPage {
    required property AddDiscountActivityState state

    entry: state
    title: "Знижка на чек"
}
