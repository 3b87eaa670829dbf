#pragma once
#include "addDiscount/discountEntryState.h"

namespace tovira {

// The discount of one cart line: the line's product code is shown and the answer is for it.
class AddProductDiscountActivityState : public DiscountEntryState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString code READ code CONSTANT)
public:
    AddProductDiscountActivityState(AppContext &context, const DiscountArgs &args, QObject *parent = nullptr);

    QString code() const { return m_code; }

private:
    QString m_code;
};

} // namespace tovira
