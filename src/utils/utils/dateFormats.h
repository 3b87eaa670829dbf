#pragma once
#include <QDateTime>
#include <QString>

namespace tovira {

// Time of day in English (United States) whatever the device's language: "9:05 AM".
QString timeFormat(const QDateTime &moment);

// Date heading of a day's run of rows, English (United States): "Tue, Dec 15, '26".
QString headingDateFormat(const QDateTime &moment);

} // namespace tovira
