#pragma once
#include "models/catalogue.h"
#include "models/check.h"
#include "models/sale.h"

#include <QString>
#include <variant>

// The items of the date-grouped lists (the sales history, a product's stock movements): a date
// heading above the records of that date, and the records themselves, side by side in one list of
// values.
namespace tovira {

struct HeadingItem {
    QString heading; // the date shown above a run of records of that date
    bool operator==(const HeadingItem &) const = default;
};

using ListItem = std::variant<HeadingItem, Sale, ProductStock, SaleProduct, Payment, Product, CustomerAmount>;

} // namespace tovira
