#include "utils/decimalTextInputFormatter.h"

#include <algorithm>

namespace tovira {

namespace {

// Digits with at most one point and at most `decimals` characters after it.
bool isDecimalText(const QString &text, int decimals) {
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0 && (text.indexOf(u'.', point + 1) >= 0 || text.size() - point - 1 > decimals))
        return false;
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
}

} // namespace

std::optional<TextEdit> filterDecimalEdit(const TextEdit &edited, int decimals) {
    // A Ukrainian keyboard's decimal key types a comma; the back office reads only a point.
    QString text = edited.text;
    text.replace(u',', u'.');
    if (text == u".")
        return TextEdit{QStringLiteral("0."), 2};
    if (!isDecimalText(text, decimals))
        return std::nullopt;
    return TextEdit{text, edited.cursor};
}

TextEdit applyDecimalEdit(const TextEdit &before, const TextEdit &after, int decimals) {
    return filterDecimalEdit(after, decimals).value_or(before);
}

QString applyDecimalEdit(const QString &before, const QString &after, int decimals) {
    return applyDecimalEdit(TextEdit{before, int(before.size())}, TextEdit{after, int(after.size())},
                            decimals)
        .text;
}

DecimalTextInputFormatter::DecimalTextInputFormatter(QObject *parent)
    : QValidator(parent) {}

void DecimalTextInputFormatter::setDecimals(int decimals) {
    decimals = std::max(decimals, 0);
    if (decimals == m_decimals)
        return;
    m_decimals = decimals;
    emit decimalsChanged();
    emit changed();
}

QValidator::State DecimalTextInputFormatter::validate(QString &input, int &pos) const {
    // The field undoes an Invalid edit itself, restoring the old text and cursor.
    const auto filtered = filterDecimalEdit({input, pos}, m_decimals);
    if (!filtered)
        return Invalid;
    input = filtered->text;
    pos = filtered->cursor;
    return Acceptable;
}

} // namespace tovira
