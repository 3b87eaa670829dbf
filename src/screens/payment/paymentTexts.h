#pragma once

#include <QString>

namespace tovira {
struct CardAttempt;
}

// Dialog texts shared by the payment screen and the card flows, kept in one place so the cashier reads the
// same words whichever flow met the fault. Functions, not constants: g++ 12 rejects QStringLiteral inside a
// coroutine body, and these are called from coroutines.
namespace tovira::paymentTexts {

inline QString networkTitle() {
    return QStringLiteral("Помилка мережі");
}
inline QString transferTitle() {
    return QStringLiteral("Помилка передачі даних.");
}
inline QString mayBeIssuedTitle() {
    return QStringLiteral("Чек міг бути виданий");
}
inline QString noJournalText() {
    return QStringLiteral("Журнал продажів каси недоступний: чек не надіслано.");
}

// A sale sent and its outcome not known; the same with its card already charged.
QString mayBeIssuedText(const QString &why);
QString cardMayBeIssuedText(const QString &why);
QString notIssuedTitle();
QString notIssuedText();
QString cardNotIssuedText();
QString chargedTitle();
QString chargedText(const QString &rrn);
QString oneCardTitle();
QString oneCardText();
QString unsettledTitle();
QString unsettledText(const CardAttempt &attempt);
QString noCardFlowText();

} // namespace tovira::paymentTexts
