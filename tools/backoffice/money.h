#pragma once
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// Money in whole cents and quantities in thousandths, so that every sum the back office forms is exact.
namespace tovira::backoffice::money {

// A non-negative decimal text with at most `decimals` digits after an optional point and at most
// `wholeDigits` before it ("12", "12.5", "12.", ".5"), in units of 10^-decimals (for 2 decimals
// "12.5" gives 1250). Nothing for anything else: signs, blanks, exponents, "", ".".
std::optional<qint64> units(QStringView text, int decimals, int wholeDigits);

// Units written with exactly `decimals` digits after the point (1250, 2 gives "12.50"; -1, 2 gives
// "-0.01").
QString text(qint64 units, int decimals);

inline QString centsText(qint64 cents) {
    return text(cents, 2);
}

// numerator / denominator rounded to a whole number, an exact half away from zero. The denominator
// must be positive.
qint64 roundedQuotient(__int128 numerator, __int128 denominator);

// A price in cents times a quantity in thousandths, in cents rounded as above.
inline qint64 lineCents(qint64 priceCents, qint64 quantityThousandths) {
    return roundedQuotient(__int128(priceCents) * quantityThousandths, 1000);
}

} // namespace tovira::backoffice::money
