#include "fixtures/paymentTypes.h"
#include "payment/paymentActivityState.h"
#include "tour/tourEntry.h"

namespace tovira {

namespace {

// The payment screen with the whole total on the monobank NFC card, as it stays while the app runs.
PaymentActivityState *showNfcPayment(TourStage &stage) {
    paymentTest::useShopPaymentTypes(stage.app.config);
    const QString total = QStringLiteral("245.60");
    const SaleMap sale{
        {QStringLiteral("subtotal"), total},    {QStringLiteral("discount"), QStringLiteral("0.0")},
        {QStringLiteral("total"), total},       {QStringLiteral("products"), QStringLiteral("[]")},
        {QStringLiteral("comment"), QString()}, {QStringLiteral("client_id"), QString()}};
    auto *payment = qobject_cast<PaymentActivityState *>(
        stage.show(ScreenId::Payment, QVariant::fromValue(PaymentArgs{sale})));
    payment->selectPayType(QStringLiteral("5"));
    return payment;
}

} // namespace

static const TourEntries entries{
    {"payment-nfc-refused",
     [](TourStage &stage) {
         PaymentActivityState *payment = showNfcPayment(stage);
         // The TapXPhone app's refusal ("INTENT-900") with the bank server's own message.
         stage.dialogs().oneButton(payment, QStringLiteral("Оплата не пройшла"),
                                   QStringLiteral("Недостатньо коштів на картці"));
     },
     {.shows = {"NFC Моно", "245.60"}, .dialog = {"Оплата не пройшла", "Недостатньо коштів на картці"}}},
};

} // namespace tovira
