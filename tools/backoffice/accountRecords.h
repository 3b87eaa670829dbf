#pragma once
#include <QtGlobal>
#include <boost/json/object.hpp>
#include <optional>

namespace tovira::backoffice {

class Database;

// The User record of an account as the till reads it: the user's texts, "current_terminal" (with its
// point of sale under "address", or null when the user has no cash register), "org" with the ordered
// "paytypes" array, and "units" and "tax_groups" as objects keyed by id. Every value is a text.
std::optional<boost::json::object> userRecord(const Database &db, qint64 accountId);

// The organisation the account belongs to; nothing for an unknown account.
std::optional<qint64> accountOrganisation(const Database &db, qint64 accountId);

} // namespace tovira::backoffice
