/*
 * Checks the texts of form fields and converts them to numbers, digits or timestamps. The checks
 * return a problem message, or nothing when the text is fine; the conversions return nothing when
 * the text does not fit.
 */
#include "backoffice/inputChecks.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tovira::backoffice::input {

namespace {

// Only ASCII digits count, not those of other scripts. The empty text needs its own test because
// all_of is true for an empty range.
bool isDigits(const QString &text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The size is in UTF-16 units, so a character outside the basic plane, such as an emoji, counts as
// two.
std::optional<QString> lengthProblem(const QString &label, const QString &text, int longest) {
    if (text.size() > longest)
        return QStringLiteral("Поле «%1» довше за %2 символів").arg(label).arg(longest);
    return std::nullopt;
}

} // namespace

std::optional<qint64> idNumber(const QString &text) {
    // 18 digits always fit a qint64.
    if (!isDigits(text) || text.size() > 18)
        return std::nullopt;
    const qint64 number = text.toLongLong();
    // "0" and "000" pass the digit test and are turned away here.
    return number > 0 ? std::optional(number) : std::nullopt;
}

std::optional<QString> lineProblem(const QString &label, const QString &text, int longest) {
    // Control characters are looked for before the length, so a text with both problems gets this
    // message.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("Поле «%1» не може містити переходів рядка чи керівних символів").arg(label);
    return lengthProblem(label, text, longest);
}

std::optional<QString> linesProblem(const QString &label, const QString &text, int longest) {
    const auto control = [](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t';
    };
    if (std::any_of(text.begin(), text.end(), control))
        return QStringLiteral("Поле «%1» не може містити керівних символів").arg(label);
    return lengthProblem(label, text, longest);
}

// The limits are written into the pattern: with 3 and 2, "123.45" passes, while "1234", ".5" and
// "1.234" give nothing.
std::optional<double> decimal(const QString &text, int wholeDigits, int decimals) {
    const QRegularExpression pattern(
        QStringLiteral("^[0-9]{1,%1}(\\.[0-9]{0,%2})?$").arg(wholeDigits).arg(decimals));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

QString digitsOf(const QString &text) {
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QString timeText(const QDateTime &moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString timestamp() {
    return timeText(QDateTime::currentDateTime());
}

} // namespace tovira::backoffice::input
