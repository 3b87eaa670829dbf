#include "addProductDiscountActivityState.h"

namespace tovira {

AddProductDiscountActivityState::AddProductDiscountActivityState(AppContext &context, const QVariantMap &args,
                                                                 QObject *parent)
    : DiscountEntryState(context, args, parent)
    , m_code(args.value(discountArgs::code).toString()) {}

QVariantMap AddProductDiscountActivityState::args(const QString &code, bool percent, const QString &figure) {
    return {{discountArgs::code, code}, {discountArgs::percent, percent}, {discountArgs::figure, figure}};
}

QVariantList AddProductDiscountActivityState::answer(bool percent, const QString &figure) const {
    return {m_code, percent, figure};
}

} // namespace tovira
