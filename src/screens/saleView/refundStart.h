#pragma once
#include "config/saleInProgress.h"
#include "models/check.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace tovira {

class CatalogueCache;

// What a refund of a check puts into the cart: one line a product, at what was paid for it.
struct RefundLines {
    QList<std::pair<QString, SoldLine>> lines; // product code -> the line as sold
    QStringList leftOut;                       // names of the goods no longer in the catalogue
};

// The check's goods lines gathered by product: two lines of one product become one, their
// quantities, discounts and excise labels added up; where they were sold at different prices the
// line takes the highest and the difference joins its discount, so the money stays the same.
RefundLines refundLinesOf(const Check &check, const CatalogueCache &catalogue);

// The acquirer id the refund is made against: that of the last card payment that has one.
QString refundRrnOf(const Check &check);

} // namespace tovira
