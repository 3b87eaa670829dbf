#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tovira {

// The numeric keypad: the cashier types one positive number with the finger, on a till with no
// decimal-point key. In decimal mode digits shift in from the right as on a cash register
// (3, 5, 0 turn 0.000 into 0.003, 0.035, 0.350); in whole-number mode they are appended.
// The starting text stays until the first digit or backspace replaces it. Confirm closes the
// screen with `value` exactly as shown when it reads as a number above zero.
class KeyboardActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(bool isDecimal READ isDecimal CONSTANT)
    Q_PROPERTY(int fractionDigits READ fractionDigits CONSTANT)
    Q_PROPERTY(QString value READ value NOTIFY entryChanged)
    Q_PROPERTY(bool touched READ touched NOTIFY entryChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY entryChanged)
public:
    // The longest number the keypad builds, in significant digits: a double holds every decimal of
    // up to 15 digits exactly, so the figure on screen is the figure the caller reads back.
    static constexpr int maxDigits = 15;

    KeyboardActivityState(AppContext &context, const KeyboardParams &params, QObject *parent = nullptr);

    QString title() const { return m_params.title; }
    QString hint() const { return m_params.hint; }
    bool isDecimal() const { return m_params.isDecimal; }
    int fractionDigits() const { return m_params.fractionDigits; }
    QString value() const { return m_value; }
    bool touched() const { return m_touched; }
    // The tick is live (deep orange) and confirm closes the screen.
    bool canConfirm() const;

    // A digit key, 0 to 9; anything else is ignored. A digit that would make the number longer
    // than maxDigits is ignored too.
    Q_INVOKABLE void pressDigit(int digit);
    Q_INVOKABLE void pressBackspace();
    // Closes the screen with `value` when canConfirm; otherwise, and once closed, does nothing.
    Q_INVOKABLE void confirm();

signals:
    // A key changed the entry: its value, whether it was touched and whether it can be confirmed move
    // together.
    void entryChanged();

private:
    // Runs a key's effect after the first-press rule and redraws when anything changed.
    void press(const std::function<void()> &effect);
    void appendDigit(int digit);
    void removeLastDigit();
    // Decimal mode: `value` as a whole count of its last decimal place (0.350 -> 350).
    long long decimalUnits() const;
    void setDecimalUnits(long long units);

    KeyboardParams m_params;
    QString m_value;
    bool m_touched = false;
};

} // namespace tovira
