/*
 * Stages the devices screen without preparing anything, so the expected texts are what it shows
 * with the stage's own settings.
 */
#include "tour/tourEntry.h"

namespace tovira {

static const TourEntries entries{
    {"devices",
     [](TourStage &stage) { stage.show(ScreenId::Devices); },
     {.shows = {"Пристрої", "Принтер чеків", "Немає", "Мережа", "USB", "Файл", "POS-термінал", "Адреса",
                "Порт", "Перевірити зв'язок", "Міст для програм на цьому комп'ютері", "Зберегти"}}},
};

} // namespace tovira
