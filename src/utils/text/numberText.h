#pragma once
#include <QString>
#include <QStringView>
#include <optional>
#include <string>

// Every figure becomes text through these functions, so that sums read the same
// on screen, on the receipt and on the wire.
namespace tovira::num {

// Standard decimal parse: optional sign, digits with an optional point, optional exponent
// ("12", "-0.5", "5.", ".5", "1e-3"). Surrounding white space is not accepted. Nothing for anything
// else ("", " 1", "1,5", "nan", "inf", "0x1A") and for values beyond the range of a double ("1e400").
std::optional<double> parse(QStringView text);

// Exactly `decimals` digits after the point, rounded from the exact binary value with an
// exact half away from zero (0.125 -> "0.13", 2.675 -> "2.67", -0.125 -> "-0.13").
// A figure that rounds to zero carries no sign (-0.001 -> "0.00"). Infinities and NaN come out
// as "inf", "-inf" and "nan" so that a broken figure shows as broken.
QString fixed(double value, int decimals);

// Shortest text that reads back as the same double; whole values get ".0" (100 -> "100.0").
// Plain digits for magnitudes from 1e-6 below 1e21, exponent form outside ("1e+21", "1e-07").
QString shortest(double value);

// The same text as `shortest`, for writers that build 8-bit text (JSON).
std::string shortestChars(double value);

// fixed(value, 2) read back as a double.
double centRound(double value);

// A money text as whole cents, rounded as `fixed` rounds ("320.30" -> 32030, "0.125" -> 13). Nothing
// for a text that `parse` refuses or a figure beyond ±1e15.
std::optional<qint64> cents(QStringView text);
// Whole cents as the text of an amount with two decimals (32030 -> "320.30", -5 -> "-0.05").
QString centsText(qint64 cents);

} // namespace tovira::num
