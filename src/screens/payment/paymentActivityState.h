#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "config/orderedMap.h"
#include "config/saleMap.h"
#include "payment/paymentSplit.h"
#include "sales/saleSubmission.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tovira {

// The payment screen: the sale's total split over the payment types (PaymentSplit counts it in
// cents, so that "Сплатити" shows exactly when the payments come to the total), and the submission
// of the sale: straight to the back office, or through the card flow of the registry's acquiring
// module that takes the sale's card payment.
class PaymentActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isRefund READ isRefund CONSTANT)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
    Q_PROPERTY(QString payText READ payText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    PaymentActivityState(AppContext &context, const PaymentArgs &args, QObject *parent = nullptr);

    QString title() const;
    bool isRefund() const { return m_refund; }
    // One card per payment type in the cache's order: key, label, selected (bool).
    QVariantList cards() const;
    // One row per type with an entry in selectedPayTypes: key, label, amount ("0.00" when none),
    // change ("Решта \n180.00" for the cash type while there is change, else "").
    QVariantList rows() const;
    bool isEmpty() const { return m_split.selectedCount() == 0; }
    // Whether the payments come to the total to the cent (or a refreshed lookup is due).
    bool canPay() const;
    QString payText() const;
    bool loading() const { return m_loading; }

    const PaymentSplit &split() const { return m_split; }
    const OrderedMap<QString, bool> &selectedPayTypes() const { return m_split.selected(); }
    const OrderedMap<QString, QString> &payAmounts() const { return m_split.amounts(); }
    int selectedCount() const { return m_split.selectedCount(); }
    qint64 totalCents() const { return m_split.totalCents(); }
    qint64 paidSum() const { return m_split.paidSum(); }
    qint64 payLefts() const { return m_split.payLefts(); }
    qint64 changeSum() const { return m_split.changeSum(); }
    qint64 toPaySum() const { return m_split.toPaySum(); }
    const std::optional<QString> &editingPayType() const { return m_editingPayType; }
    const QString &saleModule() const { return m_saleModule; }
    const SaleMap &sale() const { return m_sale; }
    // The journal entry of a sale whose outcome is not known yet; "" when none.
    const QString &pendingEntry() const { return m_pendingEntry; }

    // Tap on a card: the type takes part, proposed with what is left to pay.
    Q_INVOKABLE void selectPayType(const QString &key);
    // The red clear button of a row.
    Q_INVOKABLE void removePayType(const QString &key);
    // Tap on a row: its amount on the keypad.
    Q_INVOKABLE void editPaymentSum(const QString &key);
    // Stores a typed amount for the type on the keypad and counts again.
    void applyTypedAmount(const QString &amount);
    // The settings button of the empty body: the web cabinet's payment types.
    Q_INVOKABLE void openPayTypeSettings();
    // The pay button: submits the sale, or looks the last one up when its outcome is not known.
    Q_INVOKABLE void pay();
    // The same, for tests: ends when the submission has.
    QCoro::Task<> submit();
    // The back arrow. A card charged for this sale without a check yet is said first, and the
    // screen is left only when the cashier confirms; the journal keeps the charge.
    void back() override;
    // The same, for tests: ends when the screen is left or stays.
    QCoro::Task<> leave();

    // Sets every key the submission adds to the sale map (payments, user, refund fields) and the
    // sale's acquiring module.
    void buildSale();

private:
    QCoro::Task<> send();
    QCoro::Task<> sendToBackOffice();
    QCoro::Task<> lookUpPending();
    QCoro::Task<> payByCard();
    std::optional<QString> openCardOfAnotherWay() const;
    void handleSubmission(const SaleSubmission &result);
    void complete(const Check &check);
    void setLoading(bool loading);

    SaleMap m_sale;
    bool m_refund = false;
    bool m_loading = false;
    PaymentSplit m_split;
    std::optional<QString> m_editingPayType;
    QString m_saleModule;
    int m_cardPayments = 0; // payments of an acquiring module in the sale as last built
    QString m_pendingEntry;
};

} // namespace tovira
