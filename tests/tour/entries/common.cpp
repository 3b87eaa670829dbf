/*
 * Stages a QML page opened by its file path, not by a screen id.
 */
#include "tour/tourEntry.h"

namespace tovira {

static const TourEntries entries{
    {"common-components",
     [](TourStage &stage) { stage.showFile(TOUR_SOURCES "/CommonComponents.qml"); },
     {.shows = {"Заголовок екрана", "Увійти"}}},
};

} // namespace tovira
