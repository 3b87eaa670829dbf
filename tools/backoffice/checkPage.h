#pragma once
#include <QByteArray>
#include <boost/json/object.hpp>

namespace tovira::backoffice {

// A plain HTML page of a check or service check, from its stored record. Every text taken from the
// record is escaped, since names and comments are typed by people.
QByteArray checkPageHtml(const boost::json::object &record);

} // namespace tovira::backoffice
