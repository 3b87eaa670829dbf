#pragma once
#include "discountEntryState.h"

namespace tovira {

// The discount on the whole check. Answers [percent flag, figure text], [true, "0"] for an empty
// field, or an empty list from the delete icon.
class AddDiscountActivityState : public DiscountEntryState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
public:
    AddDiscountActivityState(AppContext &context, const QVariantMap &args, QObject *parent = nullptr);

    // The args that open the screen with this kind and figure.
    static QVariantMap args(bool percent, const QString &figure);
};

} // namespace tovira
