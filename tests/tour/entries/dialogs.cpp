/*
 * Stages a one-button and a two-button dialog over the start screen. The screen is shown first
 * because the dialog calls take the object it returns. Captions of the buttons are expected apart
 * from the dialog's title and message.
 */
#include "tour/tourEntry.h"

namespace tovira {

static const TourEntries entries{
    {"dialog-one-button",
     [](TourStage &stage) {
         QObject *screen = stage.show(ScreenId::Start);
         stage.dialogs().oneButton(screen, "Помилка авторизації.", "Не вірний логін чи пароль");
     },
     {.shows = {"ok"}, .dialog = {"Помилка авторизації.", "Не вірний логін чи пароль"}}},
    {"dialog-two-button",
     [](TourStage &stage) {
         QObject *screen = stage.show(ScreenId::Start);
         stage.dialogs().twoButton(screen, "Відмінити чек", "Видалити всі позиції з чека?");
     },
     {.shows = {"Ні", "Так"}, .dialog = {"Відмінити чек", "Видалити всі позиції з чека?"}}},
};

} // namespace tovira
