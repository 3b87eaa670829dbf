#pragma once
#include "decimalTextInputFormatter.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace tovira {

// Helpers from below the screens that views use as QML types.
struct DecimalTextInputFormatterForeign {
    Q_GADGET
    QML_FOREIGN(tovira::DecimalTextInputFormatter)
    QML_NAMED_ELEMENT(DecimalTextInputFormatter)
};

} // namespace tovira
