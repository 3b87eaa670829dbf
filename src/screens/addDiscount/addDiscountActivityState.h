#pragma once
#include "addDiscount/discountEntryState.h"

namespace tovira {

// The discount on the whole check.
class AddDiscountActivityState : public DiscountEntryState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
public:
    AddDiscountActivityState(AppContext &context, const DiscountArgs &args, QObject *parent = nullptr);
};

} // namespace tovira
