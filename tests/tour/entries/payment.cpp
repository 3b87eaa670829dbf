/*
 * Registers pictures of the payment screen and of the screen that follows a completed sale. The
 * payment entries load a set of payment types, show the screen for a sale of a given total, then
 * drive its state as a cashier would, choosing types and answering the keypad. The completion
 * entries skip the payment and hand the screen a ready sale and check. Whatever a screen reads
 * from the shared config is set before it is shown.
 */
#include "backoffice/qrPng.h"
#include "complete/completeActivityState.h"
#include "config/config.h"
#include "payment/paymentActivityState.h"
#include "tour/tourEntry.h"

namespace tovira {

namespace {

// The labels are Cyrillic in narrow literals, hence fromUtf8. Every type gets `fiscal` "1".
PaymentType payType(const char *id, const char *label, const char *code, const char *module) {
    return PaymentType{.id = QString::fromUtf8(id),
                       .label = QString::fromUtf8(label),
                       .fiscal = QStringLiteral("1"),
                       .code = QString::fromUtf8(code),
                       .module = QString::fromUtf8(module)};
}

// The entries choose types by the first argument, the id, which is not always the code: cash has
// id "1" and code "0". Renumbering the ids here would make the entries select other rows.
void useShopPaymentTypes(Config &config) {
    User user;
    user.paytypes = {payType("1", "Готівка", "0", ""), payType("2", "Картка", "2", ""),
                     payType("3", "Термінал", "3", "pos_terminal_privat"),
                     payType("4", "NFC Приват", "4", "nfc_privat_acquiring"),
                     payType("5", "NFC Моно", "5", "nfc_mono_acquiring")};
    config.catalogue.applyUser(user);
}

// With a discount of 0.0 the subtotal equals the total. The products are an empty JSON list, so
// the total is not backed by any goods.
SaleMap saleOf(const QString &total) {
    return SaleMap{
        {QStringLiteral("subtotal"), total},    {QStringLiteral("discount"), QStringLiteral("0.0")},
        {QStringLiteral("total"), total},       {QStringLiteral("products"), QStringLiteral("[]")},
        {QStringLiteral("comment"), QString()}, {QStringLiteral("client_id"), QString()}};
}

// The payment types go into the catalogue first, so that the state is built with them already
// there.
PaymentActivityState *showPayment(TourStage &stage, const QString &total) {
    useShopPaymentTypes(stage.app.config);
    return qobject_cast<PaymentActivityState *>(
        stage.show(ScreenId::Payment, QVariant::fromValue(PaymentArgs{saleOf(total)})));
}

// Types `amount` for the row of `key` as the keypad would answer it.
void typeAmount(TourStage &stage, PaymentActivityState *payment, const QString &key, const QString &amount) {
    // The answer has to be waiting before editPaymentSum asks for the keypad, since the recording
    // navigator shows no keypad to type into.
    stage.app.navigator.answers.append(ScreenResult(QVariant(amount)));
    payment->editPaymentSum(key);
}

// An empty `change` leaves the key out of the sale altogether, and the picture without it must not
// show "Решта".
void showComplete(TourStage &stage, const QString &change, bool withQr) {
    SaleMap sale = saleOf(QStringLiteral("320.00"));
    if (!change.isEmpty())
        sale.insert(QStringLiteral("change"), change);
    Check check;
    check.guid = QStringLiteral("7d2c1f0e-0001");
    check.local_link = QStringLiteral("http://127.0.0.1:8765/checks/7d2c1f0e-0001");
    // The PNG bytes of the link's code travel as base64 text, which is plain ASCII, so fromLatin1
    // loses nothing.
    if (withQr)
        check.local_link_qr_base64 =
            QString::fromLatin1(backoffice::qrPng(check.local_link.toUtf8()).toBase64());
    // Written before the config gets the preferences and before the screen is shown, so a reader
    // at either point finds it set.
    stage.app.preferences.setString(QStringLiteral("printBinded"), QStringLiteral("true"));
    stage.app.config.setPrefs(&stage.app.preferences);
    stage.show(ScreenId::Complete, QVariant::fromValue(CompleteArgs{sale, check}));
}

} // namespace

static const TourEntries entries{
    {"payment-empty",
     [](TourStage &stage) { showPayment(stage, QStringLiteral("320.00")); },
     {.shows = {"Оплата", "Оберіть тип оплати", "Налаштування", "Готівка", "NFC Моно"}}},
    {"payment-cash-change",
     [](TourStage &stage) {
         PaymentActivityState *payment = showPayment(stage, QStringLiteral("320.00"));
         payment->selectPayType(QStringLiteral("1"));
         // 500.00 given for 320.00 leaves 180.00 of change, while the button still asks for
         // 320.00.
         typeAmount(stage, payment, QStringLiteral("1"), QStringLiteral("500.00"));
     },
     {.shows = {"Готівка", "500.00", "Решта 180.00", "Сплатити 320.00"}}},
    {"payment-split",
     [](TourStage &stage) {
         PaymentActivityState *payment = showPayment(stage, QStringLiteral("320.30"));
         payment->selectPayType(QStringLiteral("1"));
         typeAmount(stage, payment, QStringLiteral("1"), QStringLiteral("100.10"));
         payment->selectPayType(QStringLiteral("2"));
         typeAmount(stage, payment, QStringLiteral("2"), QStringLiteral("120.00"));
         // No amount is typed for the third type: it takes what is left, 320.30 − 100.10 − 120.00
         // = 100.20. The odd kopecks would show a rounding slip in the remainder.
         payment->selectPayType(QStringLiteral("5"));
     },
     {.shows = {"100.10", "120.00", "100.20", "Сплатити 320.30"}}},
    {"payment-refund",
     [](TourStage &stage) {
         // The refund is started on the shared sale before the screen is shown, as the title
         // "Повернення" depends on it.
         stage.app.config.sale.startRefund(
             RefundOf{.guid = QStringLiteral("g-41"), .fiscal = QStringLiteral("4000123"), .rrn = QString()});
         PaymentActivityState *payment = showPayment(stage, QStringLiteral("86.97"));
         // The single type takes the whole 86.97 without typing.
         payment->selectPayType(QStringLiteral("1"));
     },
     {.shows = {"Повернення", "Готівка", "86.97"}}},
    {"complete-cash",
     [](TourStage &stage) { showComplete(stage, QStringLiteral("180.00"), true); },
     {.shows = {"Сплачено 320.00", "Решта 180.00", "Переглянути чек", "Друк", "Новий чек"}}},
    {"complete-no-qr",
     [](TourStage &stage) { showComplete(stage, QString(), false); },
     {.shows = {"Сплачено 320.00", "Новий чек"}, .hides = {"Решта"}}},
};

} // namespace tovira
