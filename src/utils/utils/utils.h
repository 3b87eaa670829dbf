#pragma once
// The common helpers every screen uses.
#include "dateFormats.h"
#include "decimalTextInputFormatter.h"
#include "hexColor.h"
#include "keyboardLayout.h"
#include "operationType.h"
#include "outsideLinks.h"
#include "standardDialogs.h"
