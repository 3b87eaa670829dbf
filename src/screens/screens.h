#pragma once
#include "common/screenRegistry.h"

namespace tovira {

// Every screen of the program: its view and how its state is made.
ScreenRegistry productionScreens();

} // namespace tovira
