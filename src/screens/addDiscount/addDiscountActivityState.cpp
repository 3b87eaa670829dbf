#include "addDiscountActivityState.h"

namespace tovira {

AddDiscountActivityState::AddDiscountActivityState(AppContext &context, const QVariantMap &args,
                                                   QObject *parent)
    : DiscountEntryState(context, args, parent) {}

QVariantMap AddDiscountActivityState::args(bool percent, const QString &figure) {
    return {{discountArgs::percent, percent}, {discountArgs::figure, figure}};
}

} // namespace tovira
