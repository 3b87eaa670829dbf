/*
 * Builds the Ukrainian dialog wording for sales and card payments that ended without a settled
 * check. Each function returns a finished string and touches no state, so call order does not
 * matter; a reason, RRN or amount replaces %1. The wording turns on what is known: a check that
 * may exist has to be looked for first, while one not found lets the cashier pay again.
 */
#include "payment/paymentTexts.h"

#include "sales/cardLedger.h"
#include "text/numberText.h"

namespace tovira::paymentTexts {

QString mayBeIssuedText(const QString &why) {
    // Adjacent literals are joined as they stand, so the space ending a piece is what separates
    // the words.
    return QStringLiteral(
               "Зв'язок із сервером перервався після надсилання продажу, і перевірити чек не вдалося "
               "(%1). Не беріть оплату вдруге: натисніть «Перевірити чек», коли зв'язок відновиться.")
        .arg(why);
}
QString notIssuedTitle() {
    return QStringLiteral("Чек не видано");
}
QString notIssuedText() {
    return QStringLiteral(
        "Зв'язок із сервером перервався, але серед чеків дня цього продажу немає. Його можна "
        "оплатити ще раз.");
}
QString cardMayBeIssuedText(const QString &why) {
    return QStringLiteral("Картку оплачено, але зв'язок із сервером перервався і перевірити чек не вдалося "
                          "(%1). Натисніть «Сплатити», коли зв'язок відновиться: картку не буде "
                          "оплачено вдруге.")
        .arg(why);
}
// The promise of no second charge holds because startPosTerminalPrivat finds the open approval by
// sale id and resubmits it, provided the card amount is unchanged.
QString cardNotIssuedText() {
    return QStringLiteral("Картку оплачено, але чек не видано. Натисніть «Сплатити» ще раз: чек буде "
                          "надіслано з цією оплатою, картку не буде оплачено вдруге.");
}
QString chargedTitle() {
    return QStringLiteral("Картку вже оплачено");
}
QString chargedText(const QString &rrn) {
    return QStringLiteral("Термінал схвалив оплату карткою (RRN %1), але чек ще не видано. Вийти з "
                          "оплати? Оплата лишиться на екрані «Незавершені оплати»: натисніть «Сплатити» для "
                          "цього ж чека, видайте чек там або поверніть оплату на терміналі.")
        .arg(rrn);
}
QString oneCardTitle() {
    return QStringLiteral("Одна оплата карткою на чек");
}
QString oneCardText() {
    return QStringLiteral("Карткою через термінал або застосунок банку можна оплатити лише одну частину "
                          "чека. Залиште одну таку оплату, решту — готівкою або іншим типом оплати.");
}
QString unsettledTitle() {
    return QStringLiteral("Оплату карткою не завершено");
}
// Everything other than an approval without a check gets the "bank did not answer" wording, so a
// declined attempt must not be passed here.
QString unsettledText(const CardAttempt &attempt) {
    const QString what = attempt.approvedWithoutCheck()
                             ? QStringLiteral("Картку цього продажу вже оплачено на %1 грн, а чек не видано.")
                             : QStringLiteral("Банк не відповів на оплату карткою цього продажу на %1 грн, "
                                              "тож її могло бути проведено.");
    // Both openings need their %1 for the amount; the shared advice is appended after the
    // substitution.
    return what.arg(num::centsText(attempt.cents)) +
           QStringLiteral(" Оплатіть чек тією ж карткою на ту ж суму або завершіть оплату на екрані "
                          "«Незавершені оплати».");
}
QString noCardFlowText() {
    return QStringLiteral("Оплата карткою через цей модуль на цій касі недоступна.");
}

} // namespace tovira::paymentTexts
