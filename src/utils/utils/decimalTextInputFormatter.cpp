#include "utils/decimalTextInputFormatter.h"

#include <algorithm>

namespace tovira {

namespace {
bool tooManyDecimals(const QString &text, int decimals) {
    const qsizetype point = text.indexOf(u'.');
    return point >= 0 && text.size() - point - 1 > decimals;
}
} // namespace

std::optional<TextEdit> filterDecimalEdit(const TextEdit &edited, int decimals) {
    if (tooManyDecimals(edited.text, decimals))
        return std::nullopt;
    if (edited.text == u".")
        return TextEdit{QStringLiteral("0."), 2};
    return edited;
}

TextEdit applyDecimalEdit(const TextEdit &before, const TextEdit &after, int decimals) {
    return filterDecimalEdit(after, decimals).value_or(before);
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
