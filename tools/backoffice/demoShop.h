#pragma once
#include <QString>
#include <QtGlobal>

namespace tovira::backoffice {

class Database;

// The demo organisation's shop, so that every screen of the till has something true to show: six
// categories of everyday goods with Ukrainian names, pictures and EAN-13 barcodes; weighed goods sold in
// kilograms; alcohol and tobacco in the excise tax group; goods with tracked stock and a minimum (some
// below it) and the stock movements that led there; a cake with no fixed price ("-1"); a bag without a
// picture; customers with and without discounts and the balance movements behind their balances.
// Runs inside the caller's transaction; units and tax groups must exist.
void seedDemoShop(const Database &db, qint64 orgId, qint64 accountId);

// `count` more goods with generated names, spread over the shop's categories, for large catalogues.
void seedGeneratedProducts(const Database &db, qint64 orgId, qint64 accountId, int count);

// The twelve digits completed with their EAN-13 check digit.
QString ean13(const QString &twelveDigits);

} // namespace tovira::backoffice
