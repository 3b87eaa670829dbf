#pragma once
#include <QString>
#include <QUrlQuery>
#include <boost/json/object.hpp>
#include <optional>

namespace tovira::backoffice {

class Database;

// A text member of a stored record ("" when missing or not a text).
QString recordText(const boost::json::object &record, const char *key);

// The address of a document's own page on this office: <base>/checks/<guid>.
QString localLink(const QString &linkBase, const boost::json::object &record);

// Where the tax authority shows a fiscal check, on this office standing in for it:
// <base>/tax/check?fn=<register's fiscal number>&id=<check's fiscal number>&date=<yyyyMMdd>&sm=<sum>.
// A check without a fiscal number is shown only on its own page, so that is its link.
QString fiscalLink(const QString &linkBase, const boost::json::object &record);

// The check as the till gets it: its record with both links and "local_link_qr_base64", a PNG of the QR
// code of the fiscal link, Base64-encoded.
boost::json::object answeredCheck(boost::json::object record, const QString &linkBase);

// The short form of a document in the day's list: "payments" as the JSON text of its array, "is_refund"
// a JSON boolean, "discount" the check's discount, "name" and "phone" the customer's.
boost::json::object listedDocument(const boost::json::object &record, const QString &linkBase);

// The fiscal check the query of a fiscal link names, when its date and sum match too.
std::optional<boost::json::object> fiscalCheck(const Database &db, const QUrlQuery &query);

} // namespace tovira::backoffice
