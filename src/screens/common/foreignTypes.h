#pragma once
#include "platform/quickDialogs.h"
#include "platform/quickNavigator.h"
#include "utils/decimalTextInputFormatter.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace tovira {

// Helpers from below the screens that views use as QML types.
struct DecimalTextInputFormatterForeign {
    Q_GADGET
    QML_FOREIGN(tovira::DecimalTextInputFormatter)
    QML_NAMED_ELEMENT(DecimalTextInputFormatter)
};

// The main window's stack of screens takes its moves from the navigator's signals.
struct QuickNavigatorForeign {
    Q_GADGET
    QML_FOREIGN(tovira::QuickNavigator)
    QML_NAMED_ELEMENT(QuickNavigator)
    QML_UNCREATABLE("The shell makes the one navigator")
};

// A dialog view tells the dialogs it has closed, with its answer.
struct DialogReplyForeign {
    Q_GADGET
    QML_FOREIGN(tovira::DialogReply)
    QML_NAMED_ELEMENT(DialogReply)
    QML_UNCREATABLE("The dialogs make one reply a dialog")
};

} // namespace tovira
