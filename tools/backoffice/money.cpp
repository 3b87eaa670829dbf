/*
 * Converts between decimal texts and whole numbers of small units, and divides with rounding, all
 * in integer arithmetic so that no binary fraction creeps in.
 */
#include "backoffice/money.h"

namespace tovira::backoffice::money {

std::optional<qint64> units(QStringView text, int decimals, int wholeDigits) {
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView fraction = point < 0 ? QStringView() : text.sliced(point + 1);
    const auto digitsOnly = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // The joint size test refuses "" and "."; a second point, as in "1.2.3", ends up in the
    // fraction and fails the digit test.
    if (whole.size() + fraction.size() == 0 || whole.size() > wholeDigits || fraction.size() > decimals ||
        !digitsOnly(whole) || !digitsOnly(fraction))
        return std::nullopt;
    // With 2 decimals "12.5" grows as 1, 12, 125, 1250, a missing digit counting as 0. The result
    // fits a qint64 as long as wholeDigits and decimals add up to at most 18.
    qint64 value = 0;
    for (const QChar c : whole)
        value = value * 10 + c.digitValue();
    for (int i = 0; i < decimals; ++i)
        value = value * 10 + (i < fraction.size() ? fraction[i].digitValue() : 0);
    return value;
}

QString text(qint64 units, int decimals) {
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The sign is set aside because -1 / 100 is 0 and would lose it.
    const qint64 magnitude = units < 0 ? -units : units;
    QString written = QString::number(magnitude / scale);
    if (decimals > 0)
        written += u'.' + QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
    return units < 0 ? u'-' + written : written;
}

qint64 roundedQuotient(__int128 numerator, __int128 denominator) {
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    // Doubling both sides adds half a denominator without a fraction: 5 / 2 gives (10 + 2) / 4 =
    // 3, and -5 / 2 gives -3.
    const auto rounded = qint64((2 * magnitude + denominator) / (2 * denominator));
    return negative ? -rounded : rounded;
}

} // namespace tovira::backoffice::money
