#pragma once
#include "cart/cartRowsModel.h"
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "config/saleInProgress.h"
#include "config/saleMap.h"
#include "dashboard/exciseLabelEntry.h"
#include "platform/navigator.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tovira {

// The cart opens the discount entry screens, the keypad, the customers list in choice mode,
// payment with the sale map and, after a cancelled check, a fresh dashboard without reload.
// The cart screen: the sale in progress shown as a check, with quantities, line and check
// discounts, the customer, cancelling and the way to payment. The sale itself, with the discounts
// the cashier entered, lives in the shared state and outlives the screen; the screen draws from it
// after every change. Every text the view shows is made here.
class CartActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isRefund READ isRefund NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool hasDiscount READ hasDiscount NOTIFY changed)
    Q_PROPERTY(bool discountEditable READ discountEditable NOTIFY changed)
    Q_PROPERTY(QString discountLabel READ discountLabel NOTIFY changed)
    Q_PROPERTY(QString toPayText READ toPayText NOTIFY changed)
    Q_PROPERTY(QString refundText READ refundText NOTIFY changed)
    Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY changed)
    Q_PROPERTY(QString customerText READ customerText NOTIFY changed)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
    Q_PROPERTY(QString payText READ payText NOTIFY changed)
    Q_PROPERTY(tovira::ExciseLabelEntry *labelEntry READ labelEntry NOTIFY labelEntryChanged)
public:
    explicit CartActivityState(AppContext &context, QObject *parent = nullptr);

    QString title() const { return m_view.title; }
    bool isRefund() const { return m_view.isRefund; }
    bool isEmpty() const { return m_view.isEmpty; }
    QAbstractItemModel *rows() { return &m_rows; }
    // The rows as drawn, in cart order.
    const QList<CartRow> &rowList() const { return m_rows.rows(); }
    QString totalText() const { return m_view.totalText; }
    bool hasDiscount() const { return m_view.hasDiscount; }
    // False in a refund: its discounts are the refunded check's.
    bool discountEditable() const { return !m_view.isRefund; }
    QString discountLabel() const { return m_view.discountLabel; }
    QString toPayText() const { return m_view.toPayText; }
    QString refundText() const { return m_view.refundText; }
    bool hasCustomer() const { return m_view.hasCustomer; }
    QString customerText() const { return m_view.customerText; }
    bool canPay() const { return m_view.canPay; }
    QString payText() const { return m_view.payText; }

    QString editedCode() const { return m_editedCode; }
    // The open choice of the excise labels going back with a refunded line, or none.
    ExciseLabelEntry *labelEntry() const { return m_labelEntry; }

    // The sale map handed to payment, taken from the cart as it stands.
    SaleMap saleMap() const;

    // Title bar's delete icon: asks, then empties the sale and starts afresh: a dashboard in place of
    // every screen.
    Q_INVOKABLE void cancelCheck();
    // The empty cart's only button: closes the cart with "".
    Q_INVOKABLE void closeEmptyCart();
    // Tap on a row: the line's quantity on the keypad; for a refunded line that goes back by its
    // excise labels, the choice of the labels.
    Q_INVOKABLE void editQuantity(const QString &code);
    // Row swiped left, delete action.
    Q_INVOKABLE void removeLine(const QString &code);
    // Row swiped right, percent action: that line's own discount.
    Q_INVOKABLE void addProductDiscount(const QString &code);
    // Tap on "Додати знижку" / "Знижка: ...": a discount on the whole check.
    Q_INVOKABLE void addDiscount();
    // The red clear icon beside the discount: no discount at all.
    Q_INVOKABLE void clearDiscount();
    // Tap on "Клієнт" or the customer: the customers list in choice mode.
    Q_INVOKABLE void addCustomer();
    // The green clear icon: detaches the customer; the discount the customer brought stays.
    Q_INVOKABLE void clearCustomer();
    // The bottom button: payment with the sale map, unless the check cannot be paid yet.
    Q_INVOKABLE void pay();

    // Takes every figure and text again from the shared maps and redraws.
    void refresh();

signals:
    void labelEntryChanged();

private:
    // Everything the view shows, made at once by refresh().
    struct View {
        QString title;
        bool isRefund = false;
        bool isEmpty = true;
        QString totalText;
        bool hasDiscount = false;
        QString discountLabel;
        QString toPayText;
        QString refundText;
        bool hasCustomer = false;
        QString customerText;
        bool canPay = false;
        QString payText;
    };

    CartRow rowOf(const QString &code, const QString &quantity) const;
    QString refundLine() const;
    QString customerLine() const;

    // Opens `id`, applies its answer when there is one (back answers nothing and changes nothing)
    // and redraws once the cart shows again.
    template <ScreenId id>
    QCoro::Task<> open(ScreenArgsOf<id> args, std::function<void(const ScreenAnswerOf<id> &)> apply = {});
    QCoro::Task<> confirmCancel();
    // False, after saying which goods, while the check holds goods without a price.
    bool everyLineHasAPrice();
    void chooseLabels(const QString &code);
    void labelsChosen();

    CartRowsModel m_rows;
    QString m_comment; // nothing sets it: the sale map always carries ""
    QString m_editedCode;
    View m_view;
    ExciseLabelEntry *m_labelEntry = nullptr; // a child of the state
};

} // namespace tovira
