/*
 * Works out how much of a sold line can still be refunded and what discount that refund carries.
 * Quantity text becomes integer thousandths, is compared with what is left, and turns back into
 * text for the caller. Lookups by code go through m_lines, and an unknown code gets an empty, zero
 * or unchanged answer.
 */
#include "config/refundableCheck.h"

#include "text/numberText.h"

#include <algorithm>
#include <cmath>

namespace tovira {

qint64 quantityThousandths(const QString &quantity) {
    const std::optional<double> value = num::parse(quantity);
    // The upper bound keeps the scaled value below 1e15, well inside qint64; NaN fails the
    // comparisons and gives 0.
    return value && *value > 0 && *value < 1e12 ? std::llround(*value * 1000) : 0;
}

namespace {

// numerator / denominator to a whole number, an exact half away from zero; the denominator positive.
qint64 roundedQuotient(__int128 numerator, __int128 denominator) {
    // Doubling before adding the denominator rounds the magnitude: 5/10 gives (10 + 10) / 20 = 1,
    // and -5/10 gives -1.
    const __int128 magnitude =
        ((numerator < 0 ? -numerator : numerator) * 2 + denominator) / (denominator * 2);
    return qint64(numerator < 0 ? -magnitude : magnitude);
}

} // namespace

qint64 lineCents(qint64 priceCents, qint64 thousandths) {
    return roundedQuotient(__int128(priceCents) * thousandths, 1000);
}

QString quantityText(qint64 thousandths, bool weighed) {
    if (!weighed)
        return QString::number(thousandths / 1000);
    // 150 splits into 15 for the first two decimals and 0 for the third, giving "0.150".
    return num::centsText(thousandths / 10) + QString::number(thousandths % 10);
}

QString RefundableCheck::price(const QString &code) const {
    const RefundableLine *line = m_lines.find(code);
    return line ? line->price : QString();
}

qint64 RefundableCheck::thousandthsLeft(const RefundableLine &line) const {
    return std::max<qint64>(line.soldQuantity - line.returnedQuantity, 0);
}

QString RefundableCheck::quantityLeft(const QString &code) const {
    const RefundableLine *line = m_lines.find(code);
    return line ? quantityText(thousandthsLeft(*line), line->weighed) : QStringLiteral("0");
}

bool RefundableCheck::exceeds(const QString &code, const QString &quantity) const {
    const RefundableLine *line = m_lines.find(code);
    return line && quantityThousandths(quantity) > thousandthsLeft(*line);
}

QString RefundableCheck::capped(const QString &code, const QString &quantity) const {
    return exceeds(code, quantity) ? quantityLeft(code) : quantity;
}

QStringList RefundableCheck::labelsLeft(const QString &code) const {
    const RefundableLine *line = m_lines.find(code);
    return line ? line->labelsLeft : QStringList();
}

bool RefundableCheck::goesBackByLabel(const QString &code) const {
    const RefundableLine *line = m_lines.find(code);
    return line && !line->weighed && !line->labelsLeft.isEmpty();
}

double RefundableCheck::discountFor(const QString &code, const QString &quantity) const {
    const RefundableLine *line = m_lines.find(code);
    const qint64 asked = quantityThousandths(quantity);
    // soldQuantity is a divisor below, so a line with 0 sold has to stop here.
    if (!line || asked <= 0 || line->soldQuantity <= 0)
        return 0;
    const qint64 priceCents = num::cents(line->price).value_or(0);
    const qint64 gross = lineCents(priceCents, asked);
    const qint64 moneyLeft = line->soldCents - line->returnedCents;
    // What pays back exactly the money left: the least this refund may take off.
    const qint64 rest = gross - moneyLeft;
    qint64 discount = rest;
    // Three pieces at 1000 cents sold for 2900: refunded one by one, the first two each take off
    // 100 * 1000 / 3000 = 33 cents and pay 967. The third takes all that is left, so it skips the
    // share and uses rest = 1000 - 966 = 34; the three pay 2900.
    if (asked < thousandthsLeft(*line)) {
        const qint64 soldDiscount = lineCents(priceCents, line->soldQuantity) - line->soldCents;
        const qint64 share = roundedQuotient(__int128(soldDiscount) * asked, line->soldQuantity);
        discount = std::max(share, rest);
    }
    return double(std::clamp<qint64>(discount, 0, gross)) / 100;
}

} // namespace tovira
