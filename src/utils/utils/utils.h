#pragma once
// The common helpers every screen uses.
#include "utils/dateFormats.h"
#include "utils/decimalTextInputFormatter.h"
#include "utils/hexColor.h"
#include "utils/keyboardLayout.h"
#include "utils/operationType.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"
