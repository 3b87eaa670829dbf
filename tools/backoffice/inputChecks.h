#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// Checks of the texts the till's forms send. Messages are for the cashier, in the till's language.
namespace tovira::backoffice::input {

// A positive whole number written in digits only ("12"; not " 12", "+12", "1.0" or "").
std::optional<qint64> idNumber(const QString &text);

// Why a one-line field cannot be stored: longer than `longest`, or holding a line break or another
// control character. Nothing when it is fine. `label` is the field's name on the form.
std::optional<QString> lineProblem(const QString &label, const QString &text, int longest);

// The same for a field of several lines, where line breaks and tabs are allowed.
std::optional<QString> linesProblem(const QString &label, const QString &text, int longest);

// A decimal text of digits with at most `decimals` digits after an optional point ("12", "12.5",
// "12."), at most `wholeDigits` before it; nothing otherwise.
std::optional<double> decimal(const QString &text, int wholeDigits, int decimals);

// The digits of a text, in order ("+380 (67) 123" gives "38067123").
QString digitsOf(const QString &text);

// A moment as the back office writes it: "yyyy-MM-dd HH:mm:ss", local time.
QString timeText(const QDateTime &moment);
// Now, written so.
QString timestamp();

} // namespace tovira::backoffice::input
