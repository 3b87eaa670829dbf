#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "models/check.h"
#include "models/sale.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// One issued check: its fiscal number or the non-fiscal mark, date, goods, payments, total, comment
// and customer; calling or messaging the customer, the check's page, and the start of a refund.
class SaleActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString fiscalText READ fiscalText CONSTANT)
    Q_PROPERTY(QString createdText READ createdText CONSTANT)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QStringList paymentTexts READ paymentTexts NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText CONSTANT)
    Q_PROPERTY(QString comment READ comment CONSTANT)
    Q_PROPERTY(QString customerName READ customerName CONSTANT)
    Q_PROPERTY(bool hasPhone READ hasPhone CONSTANT)
    Q_PROPERTY(bool hasCheckPage READ hasCheckPage NOTIFY changed)
    Q_PROPERTY(bool canRefund READ canRefund CONSTANT)
    Q_PROPERTY(bool canPrint READ canPrint NOTIFY changed)
    Q_PROPERTY(bool printing READ printing NOTIFY changed)

public:
    static inline const QString emptyTitle = QStringLiteral("Чек пустий");
    static inline const QString emptyMessage = QStringLiteral("Додайте товари в чек");
    static inline const QString leftOutTitle = QStringLiteral("Не всі товари повернуто");
    static inline const QString returnedTitle = QStringLiteral("Чек уже повернуто");
    static inline const QString returnedMessage = QStringLiteral("Усі товари цього чека вже повернуто");

    SaleActivityState(AppContext &context, const SaleArgs &args);

    bool loading() const { return m_loading; }
    QString title() const;
    QString fiscalText() const;
    QString createdText() const;
    QVariantList lines() const;
    QStringList paymentTexts() const;
    QString totalText() const;
    QString comment() const { return m_sale.comment; }
    QString customerName() const { return m_sale.name; }
    bool hasPhone() const { return !m_sale.phone.isEmpty(); }
    bool hasCheckPage() const { return !m_check.local_link.isEmpty(); }
    bool canRefund() const;
    // A receipt printer is set up and the check has come with its lines.
    bool canPrint() const;
    bool printing() const { return m_printing; }
    const Check &check() const { return m_check; }
    // The messenger's chat with the customer, the check's page as the text.
    QUrl messageUrl() const;

    // Loads the check and reads the payments; the view calls it once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void callCustomer();
    Q_INVOKABLE void messageCustomer();
    Q_INVOKABLE void openCheckPage();
    Q_INVOKABLE void showComment();
    // "Повернення": the cart becomes a refund of what is left of this check and opens.
    Q_INVOKABLE void refund();
    // The refund, once the refunds of this check issued so far are known; the cart is left alone when
    // they cannot be loaded.
    QCoro::Task<> beginRefund();
    // "Друк": the loaded check's receipt again, for a receipt the customer lost.
    Q_INVOKABLE void printReceipt();

    QCoro::Task<> getSaleProductsApi();

private:
    void readPayments();
    QCoro::Task<> showCart();
    QCoro::Task<> print();
    void setLoading(bool loading);

    Sale m_sale;
    Check m_check;
    QList<Payment> m_payments;
    bool m_loading = true;
    bool m_printing = false;
};

// A goods line's amount: quantity x price with two decimals; "" for a price "null" or either not a
// number.
QString lineAmountText(const SaleProduct &line);

} // namespace tovira
