/*
 * Splits the taxes out of prices that already include them. A tax group's texts become a TaxRule,
 * and taxTotals gathers the lines by letter and rate, keeping each VAT base as an exact fraction
 * until all lines are in. Only then are cents rounded, so the result does not depend on how a
 * check is divided into lines.
 */
#include "backoffice/taxes.h"

#include "backoffice/money.h"

#include <map>

namespace tovira::backoffice {

namespace {

constexpr qint64 kWhole = 10000; // 100 % in hundredths of a percent

// An exact non-negative fraction, for adding up the VAT bases of goods with different excise rates.
struct Fraction {
    __int128 numerator = 0;
    __int128 denominator = 1;

    // Adds over a common denominator, then divides by the greatest common divisor to hold the
    // numbers down: 1/2 plus 1/3 gives 5/6. The other denominator must be positive.
    void add(__int128 otherNumerator, __int128 otherDenominator) {
        numerator = numerator * otherDenominator + otherNumerator * denominator;
        denominator *= otherDenominator;
        __int128 a = numerator, b = denominator;
        while (b != 0)
            a = std::exchange(b, a % b);
        if (a > 1) {
            numerator /= a;
            denominator /= a;
        }
    }
};

struct VatBucket {
    qint64 turnover = 0;
    Fraction base; // the turnover without its excise
};

// "20" gives 2000 and "100" gives 10000, the highest rate allowed; "100.01" is refused.
std::optional<qint64> rateOf(const QString &percent) {
    const auto rate = money::units(percent, 2, 3);
    return rate && *rate <= kWhole ? rate : std::nullopt;
}

} // namespace

std::optional<TaxRule> TaxRule::fromGroup(const QString &letters, const QString &vatPercent,
                                          const QString &excisePercent) {
    const auto vat = rateOf(vatPercent);
    // An empty excise text means no excise, but an empty VAT text gets no such default.
    const auto excise = rateOf(excisePercent.isEmpty() ? QStringLiteral("0") : excisePercent);
    if (!vat || !excise)
        return std::nullopt;
    TaxRule rule{letters, letters.left(1), *vat, {}, *excise};
    // Without excise the letter stays empty. A group of one letter uses it for both taxes.
    if (*excise > 0)
        rule.exciseLetter = letters.size() > 1 ? letters.mid(1, 1) : rule.vatLetter;
    return rule;
}

std::vector<TaxTotal> taxTotals(const std::vector<TaxedAmount> &amounts) {
    std::map<std::pair<QString, qint64>, VatBucket> vat;
    std::map<std::pair<QString, qint64>, qint64> excise;
    for (const TaxedAmount &amount : amounts) {
        const TaxRule &rule = amount.rule;
        VatBucket &bucket = vat[{rule.vatLetter, rule.vatRate}];
        bucket.turnover += amount.cents;
        // Takes the excise out of the price: 10500 cents at 5 % excise give 10500 * 10000 / 10500
        // = 10000 as the VAT base.
        bucket.base.add(__int128(amount.cents) * kWhole, kWhole + rule.exciseRate);
        if (rule.exciseRate > 0)
            excise[{rule.exciseLetter, rule.exciseRate}] += amount.cents;
    }
    std::vector<TaxTotal> totals;
    for (const auto &[key, bucket] : vat) {
        // A base of 10000 at 20 % gives 10000 * 2000 / 12000, rounded to 1667.
        const qint64 base = money::roundedQuotient(bucket.base.numerator, bucket.base.denominator);
        totals.push_back({TaxTotal::Kind::Vat, key.first, key.second, bucket.turnover, base,
                          money::roundedQuotient(__int128(base) * key.second, kWhole + key.second)});
    }
    for (const auto &[key, turnover] : excise)
        totals.push_back({TaxTotal::Kind::Excise, key.first, key.second, turnover, turnover,
                          money::roundedQuotient(__int128(turnover) * key.second, kWhole + key.second)});
    // Stable sorting keeps VAT before excise where both share a letter.
    std::stable_sort(totals.begin(), totals.end(),
                     [](const TaxTotal &a, const TaxTotal &b) { return a.letter < b.letter; });
    return totals;
}

} // namespace tovira::backoffice
