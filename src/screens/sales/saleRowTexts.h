#pragma once
#include "models/listItem.h"
#include "models/sale.h"

#include <QList>
#include <QVariantMap>

#include <QString>

// The texts of a check in the history list, read leniently: a record the back office wrote oddly
// still shows what can be read of it.
namespace tovira {

// The payment labels of a sale, each followed by a blank; its `paytype` text when it has no
// payments text or one that cannot be read.
QString getPayTypeBySale(const Sale &sale);

// The date part of `created`: the text before its first blank, or the whole text.
QString datePart(const QString &created);

// A heading's date as "yyyy.MM.dd"; the text itself when it is not a date.
QString headingText(const QString &datePart);

// The time of `created` as "HH:mm"; the text after the date part when it is not a date and time.
QString timeText(const QString &created);

// `created` as "yyyy.MM.dd HH:mm"; the text itself when it is not a date and time.
QString dateTimeText(const QString &created);

// A discount worth showing: a number above 0.
bool showsDiscount(const QString &discount);

// Appends `sales` in their order, a HeadingItem before each one whose date part differs from
// `lastHeading`, the date part of the last heading appended (carried across calls).
void appendUnderHeadings(QList<ListItem> &items, QString &lastHeading, const QList<Sale> &sales);

// A history row as the list draws it: "kind" ("heading", "sale" or "other") and its texts; a sale's
// "tone" ("sale", "refund" or "other") and "bold" say how its operation name is drawn.
QVariantMap rowOf(const ListItem &item);

} // namespace tovira
