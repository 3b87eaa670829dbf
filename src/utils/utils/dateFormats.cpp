#include "utils/dateFormats.h"

#include <QLocale>

namespace tovira {

namespace {
const QLocale &unitedStatesEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
} // namespace

QString timeFormat(const QDateTime &moment) {
    return unitedStatesEnglish().toString(moment, u"h:mm AP");
}

// In Qt's pattern language "''" is a literal apostrophe before the two-digit year.
QString headingDateFormat(const QDateTime &moment) {
    return unitedStatesEnglish().toString(moment, u"ddd, MMM d, ''yy");
}

} // namespace tovira
