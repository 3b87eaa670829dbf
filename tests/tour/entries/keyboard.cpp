#include "keyboard/keyboardActivityState.h"
#include "tour/tourEntry.h"

namespace tovira {

namespace {

KeyboardActivityState *showKeypad(TourStage &stage, const KeyboardParams &params) {
    return qobject_cast<KeyboardActivityState *>(stage.show(ScreenId::Keyboard, QVariant::fromValue(params)));
}

} // namespace

static const TourEntries entries{
    // A weighed product just tapped on the dashboard, 0.350 typed: the tick is live.
    {"keypad-decimal",
     [](TourStage &stage) {
         KeyboardActivityState *keypad = showKeypad(stage, {.title = "Яблука Голден",
                                                            .hint = "Кількість, кг",
                                                            .value = "0.000",
                                                            .isDecimal = true,
                                                            .fractionDigits = 3});
         if (!keypad)
             return;
         for (const int digit : {3, 5, 0})
             keypad->pressDigit(digit);
     },
     {.shows = {"Яблука Голден", "Кількість, кг", "0.350"}}},
    // A cart line's quantity, untouched: the current 2 can be confirmed as it is.
    {"keypad-whole",
     [](TourStage &stage) {
         showKeypad(stage, {.title = "Вода мінеральна Моршинська 0,5 л", .hint = "Кількість", .value = "2"});
     },
     {.shows = {"Вода мінеральна Моршинська 0,5 л", "Кількість", "2"}}},
};

} // namespace tovira
