/*
 * Builds a number from key presses and keeps it as the very text on screen. Digits and backspace
 * both go through press(), which ignores a closed screen, replaces the starting text on the first
 * key and signals the change. In decimal mode the text is read as a whole count of its last place,
 * changed there and written back; in whole-number mode characters are added or cut.
 */
#include "keyboard/keyboardActivityState.h"
#include "platform/navigator.h"
#include "text/numberText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace tovira {

namespace {

// Digits from the first non-zero one on: "0.012" has 2, "120" has 3.
int significantDigits(QStringView text) {
    int count = 0;
    for (const QChar c : text)
        if (c.isDigit() && (count > 0 || c != u'0'))
            ++count;
    return count;
}

double powerOfTen(int exponent) {
    return std::pow(10.0, exponent);
}

} // namespace

KeyboardActivityState::KeyboardActivityState(AppContext &context, const KeyboardParams &params,
                                             QObject *parent)
    : ScreenState(context, parent)
    , m_params(params)
    , m_value(m_params.value) {
    m_params.fractionDigits = std::clamp(m_params.fractionDigits, 0, maxDigits);
}

bool KeyboardActivityState::canConfirm() const {
    const std::optional<double> number = num::parse(m_value);
    return number && *number > 0;
}

void KeyboardActivityState::pressDigit(int digit) {
    if (digit < 0 || digit > 9)
        return;
    press([this, digit] {
        // Tested inside the effect, when press() has already replaced the starting text, so a long
        // starting number does not block the first digit.
        if (significantDigits(m_value) < maxDigits)
            appendDigit(digit);
    });
}

void KeyboardActivityState::pressBackspace() {
    press([this] { removeLastDigit(); });
}

void KeyboardActivityState::confirm() {
    if (closed() || !canConfirm())
        return;
    close(QVariant(m_value));
}

// The first digit or backspace replaces the starting text, whatever it was, before its own effect.
void KeyboardActivityState::press(const std::function<void()> &effect) {
    if (closed())
        return;
    const QString before = m_value;
    const bool firstPress = !std::exchange(m_touched, true);
    if (firstPress)
        m_value = m_params.isDecimal ? num::fixed(0, m_params.fractionDigits) : QString();
    effect();
    // The first key is signalled even when the text stays the same, as with 0 pressed on 0.000,
    // because touched has changed.
    if (firstPress || m_value != before)
        emit entryChanged();
}

void KeyboardActivityState::appendDigit(int digit) {
    if (m_params.isDecimal)
        setDecimalUnits(decimalUnits() * 10 + digit);
    else if (digit != 0 || !m_value.isEmpty())
        m_value.append(QChar(u'0' + digit));
}

void KeyboardActivityState::removeLastDigit() {
    if (m_params.isDecimal)
        setDecimalUnits(decimalUnits() / 10);
    else
        m_value.chop(1);
}

long long KeyboardActivityState::decimalUnits() const {
    const double number = num::parse(m_value).value_or(0);
    // Rounded, not cut: 0.29 times 100 comes out a hair below 29 in a double, and cutting would
    // lose a unit.
    return std::llround(number * powerOfTen(m_params.fractionDigits));
}

// Below 10^15 units the division lands on the double nearest to the decimal, whose fixed text
// is that decimal again.
void KeyboardActivityState::setDecimalUnits(long long units) {
    m_value = num::fixed(double(units) / powerOfTen(m_params.fractionDigits), m_params.fractionDigits);
}

} // namespace tovira
