#pragma once
#include <QString>

namespace tovira::backoffice {

class Database;

// The accounts of the demo organisation. Both sign in with the same password, taken from the
// settings, so the back office carries no password of its own.
struct DemoAccounts {
    QString cashierEmail; // works on the organisation's cash register
    QString noCashEmail;  // signs in, but has no cash register
    QString password;
};

// Fills a database that holds no organisation yet with one demo organisation: a point of sale and its
// fiscal cash register, payment types (cash first, then one for each card-acquiring module, then a plain
// card), units, tax groups, the two accounts and the demo shop (demoShop.h) with `generatedProducts`
// generated goods beside its own. A database from before the catalogue gets the demo shop in its first
// organisation.
void seedDemoDataIfEmpty(const Database &db, const DemoAccounts &accounts, int generatedProducts = 0);

} // namespace tovira::backoffice
