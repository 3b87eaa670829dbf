#include "tour/tourEntry.h"

namespace tovira {

static const TourEntries entries{
    {"common-components",
     [](TourStage &stage) { stage.showFile(TOUR_SOURCES "/CommonComponents.qml"); },
     {.shows = {"%", "грн"}}},
};

} // namespace tovira
