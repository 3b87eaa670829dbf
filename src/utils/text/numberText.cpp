#include "text/numberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace tovira::num {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Length of the run of ASCII digits starting at `from`.
qsizetype digitRun(QStringView text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - from;
}

// [+-] digits [. digits] [(e|E) [+-] digits], with at least one mantissa digit. The grammar is checked
// here because std::from_chars also takes "inf", "nan" and partial texts.
bool isDecimal(QStringView text) {
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    qsizetype mantissaDigits = digitRun(text, at);
    at += mantissaDigits;
    if (at < text.size() && text[at] == u'.') {
        const qsizetype fraction = digitRun(text, at + 1);
        mantissaDigits += fraction;
        at += 1 + fraction;
    }
    if (mantissaDigits == 0)
        return false;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        const qsizetype exponentDigits = digitRun(text, at);
        if (exponentDigits == 0)
            return false;
        at += exponentDigits;
    }
    return at == text.size();
}

// Digits after the point needed to write the double exactly: a finite double is m * 2^e with m odd,
// and for e < 0 its decimal expansion ends exactly -e digits after the point.
int exactFractionDigits(double value) {
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);
    if (mantissa == 0)
        return 0;
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    exponent += std::countr_zero(bits) - 53;
    return exponent < 0 ? -exponent : 0;
}

std::string toChars(double value, std::chars_format format, int precision) {
    // Up to 309 integer digits, the point, the sign and the requested fraction.
    std::string text(static_cast<std::size_t>(precision) + 320, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

std::string toChars(double value, std::chars_format format) {
    std::string text(400, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

// Adds one unit in the last place of an unsigned decimal text ("9.99" -> "10.00").
void incrementLastDigit(std::string &digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it == '.')
            continue;
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

bool hasNonZeroDigit(const std::string &digits) {
    return std::any_of(digits.begin(), digits.end(), [](char c) { return c >= '1' && c <= '9'; });
}

std::string fixedChars(double value, int decimals) {
    if (!std::isfinite(value))
        return toChars(value, std::chars_format::general);
    decimals = std::max(decimals, 0);
    // The exact expansion, written out at least one digit past the last one kept. Because it is exact,
    // the first dropped digit alone decides: 5 or more is half or above, which goes away from zero.
    const double magnitude = std::fabs(value);
    const std::string exact =
        toChars(magnitude, std::chars_format::fixed, std::max(decimals + 1, exactFractionDigits(magnitude)));
    const std::size_t point = exact.find('.');
    const bool roundUp = exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
    std::string text =
        exact.substr(0, decimals == 0 ? point : point + 1 + static_cast<std::size_t>(decimals));
    if (roundUp)
        incrementLastDigit(text);
    // A till never shows "-0.00": a sign only on a figure that is not zero at this precision.
    if (std::signbit(value) && hasNonZeroDigit(text))
        text.insert(text.begin(), '-');
    return text;
}

} // namespace

std::optional<double> parse(QStringView text) {
    if (!isDecimal(text))
        return std::nullopt;
    // from_chars takes no leading "+"; the grammar check above guarantees plain ASCII.
    const QByteArray ascii = (text.startsWith(u'+') ? text.mid(1) : text).toLatin1();
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Beyond the range of a double (1e400, 1e-400): nothing rather than an infinity or a silent zero.
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

QString fixed(double value, int decimals) {
    return QString::fromLatin1(fixedChars(value, decimals));
}

std::string shortestChars(double value) {
    // Plain digits from 1e-6 up to 1e21, exponent form outside ("1e+21", "1e-07"), as JavaScript writes them.
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)))
        return toChars(value, std::chars_format::scientific);
    std::string text = toChars(value, std::chars_format::fixed);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

QString shortest(double value) {
    return QString::fromLatin1(shortestChars(value));
}

double centRound(double value) {
    if (!std::isfinite(value))
        return value;
    const std::string text = fixedChars(value, 2);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

std::optional<qint64> cents(QStringView text) {
    const std::optional<double> value = parse(text);
    if (!value || !(std::fabs(*value) < 1e15))
        return std::nullopt;
    // The exact two-decimal text without its point is the number of cents.
    std::string digits = fixedChars(*value, 2);
    digits.erase(digits.size() - 3, 1);
    qint64 result = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), result);
    return result;
}

QString centsText(qint64 cents) {
    const qint64 whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

} // namespace tovira::num
