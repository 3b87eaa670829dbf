#pragma once
#include <QString>
#include <QStringView>
#include <optional>

// Every figure becomes text through these functions, so that sums read the same
// on screen, on the receipt and on the wire.
namespace tovira::num {

// Standard decimal parse: optional sign, digits with an optional point, optional exponent.
// Surrounding white space is not accepted. Nothing for anything else.
std::optional<double> parse(QStringView text);

// Exactly `decimals` digits after the point, rounded from the exact binary value with an
// exact half away from zero (0.125 -> "0.13", 2.675 -> "2.67", -0.125 -> "-0.13").
QString fixed(double value, int decimals);

// Shortest text that reads back as the same double; whole values get ".0" (100 -> "100.0").
QString shortest(double value);

// fixed(value, 2) read back as a double.
double centRound(double value);

} // namespace tovira::num
