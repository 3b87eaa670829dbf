#pragma once
#include "config/orderedMap.h"

#include <QString>

namespace tovira {

class Config;

// One sale on its way from the cart to payment, the completion screen and the back office: text
// keys to text values, in the order they were set. The cart fills "subtotal", "discount",
// "total", "products", "comment" and "client_id"; payment adds the rest. Pushed to the payment
// screen as QVariant::fromValue(SaleMap) under the arg key "sale".
using SaleMap = OrderedMap<QString, QString>;

// The sale map of the cart as it stands: its checkout figures, its lines as compact JSON in cart
// order, `comment` and the attached customer's id.
SaleMap buildSaleMap(const Config &config, const QString &comment);

// The cart's lines as the compact JSON array of the sale map's "products", in cart order.
QString saleProductLines(const Config &config);

} // namespace tovira
