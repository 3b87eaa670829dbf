#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace tovira::backoffice {

// How a tax group taxes its goods. The group's first letter names its VAT; a group with excise names
// the excise by its second letter (the demo's "АБ": VAT "А", excise "Б"). Rates are in hundredths of
// a percent (20 % is 2000).
struct TaxRule {
    QString letters; // as the group names them, printed beside each line
    QString vatLetter;
    qint64 vatRate = 0;
    QString exciseLetter;
    qint64 exciseRate = 0;

    // From the tax group's texts ("АБ", "20", "5"); nothing when a rate is not a percentage.
    static std::optional<TaxRule> fromGroup(const QString &letters, const QString &vatPercent,
                                            const QString &excisePercent);
};

// One tax of a check: a letter, its rate and the amounts, all in cents.
struct TaxTotal {
    enum class Kind { Vat, Excise };
    Kind kind = Kind::Vat;
    QString letter;
    qint64 rate = 0;     // hundredths of a percent
    qint64 turnover = 0; // what the goods of this letter came to, taxes included
    qint64 source = 0;   // the part of it this tax is taken from
    qint64 sum = 0;
};

// What one line came to after its discount, and how it is taxed.
struct TaxedAmount {
    TaxRule rule;
    qint64 cents = 0;
};

// The check's taxes, one per letter and rate, ordered by letter. Taxes are included in the prices.
// Retail excise is taken from the whole amount; VAT from the amount without that excise, which is not
// part of its base. Each tax is rounded once to the cent from the exact sum of its lines (the VAT's
// base first, then the VAT), never line by line.
std::vector<TaxTotal> taxTotals(const std::vector<TaxedAmount> &amounts);

} // namespace tovira::backoffice
