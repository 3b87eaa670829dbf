#pragma once
#include "api/outcome.h"
#include "config/refundableCheck.h"
#include "models/check.h"
#include "models/sale.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace tovira {

class CatalogueCache;
class ToviraAPI;

// What a refund of a check can put into the cart: its goods by product, as sold and less what earlier
// refunds took back, and the names of the goods left out.
struct RefundGoods {
    RefundableCheck goods;
    QStringList leftOut; // names of the goods no longer in the catalogue
};

// The check's goods lines gathered by product: two lines of one product become one, their quantities,
// money and excise labels added up, at the highest of their prices (what that asks beyond what was
// paid counts as discount, so the money stays the same). What `earlierRefunds` (refunds of this check)
// took back, quantities, money and labels, is no longer there to refund.
RefundGoods refundGoodsOf(const Check &check, const QList<Check> &earlierRefunds,
                          const CatalogueCache &catalogue);

// The acquirer id the refund is made against: that of the last card payment that has one.
QString refundRrnOf(const Check &check);

// The refunds of `sale` issued so far: the register's refunds from the sale's day to today whose check
// names its guid. Nothing, with the reason, when a list or a check could not be loaded.
QCoro::Task<Outcome<QList<Check>>> earlierRefundsOf(ToviraAPI &api, Sale sale);

} // namespace tovira
