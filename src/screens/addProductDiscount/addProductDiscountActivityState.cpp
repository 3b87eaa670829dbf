/*
 * The shared discount entry with one addition: it keeps the product code from the arguments for
 * the view.
 */
#include "addProductDiscount/addProductDiscountActivityState.h"

namespace tovira {

AddProductDiscountActivityState::AddProductDiscountActivityState(AppContext &context,
                                                                 const DiscountArgs &args, QObject *parent)
    : DiscountEntryState(context, args, parent)
    , m_code(args.code) {}

} // namespace tovira
