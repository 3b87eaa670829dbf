/*
 * Adds no behaviour to the shared discount entry: the constructor only passes its arguments on.
 */
#include "addDiscount/addDiscountActivityState.h"

namespace tovira {

AddDiscountActivityState::AddDiscountActivityState(AppContext &context, const DiscountArgs &args,
                                                   QObject *parent)
    : DiscountEntryState(context, args, parent) {}

} // namespace tovira
