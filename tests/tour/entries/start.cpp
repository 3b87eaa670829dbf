#include "tour/tourEntry.h"

namespace tovira {

// The start page with an empty store: its routing goes to the recording navigator, so the page stays.
static const TourEntries entries{
    {"start", [](TourStage &stage) { stage.show(ScreenId::Start); }, {.shows = {"Tovira"}}},
};

} // namespace tovira
