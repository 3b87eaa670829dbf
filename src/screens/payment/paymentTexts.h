#pragma once

#include <QString>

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

} // namespace tovira::paymentTexts
