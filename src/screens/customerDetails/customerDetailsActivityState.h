#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "models/catalogue.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// A customer's details ("Клієнт"): the name, and two tabs, "Контакти" (the discount, the phone that
// calls) and "Карта" (the loyalty card with its hint). Every edit control opens the customer form;
// a save there closes these details too, with "", so stale values are never shown.
class CustomerDetailsActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString discountText READ discountText CONSTANT)
    Q_PROPERTY(QString tel READ tel CONSTANT)
    Q_PROPERTY(bool hasPhone READ hasPhone CONSTANT)
    Q_PROPERTY(QString card READ card CONSTANT)
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY changed)
public:
    CustomerDetailsActivityState(AppContext &context, const CustomerDetailsArgs &args,
                                 QObject *parent = nullptr);

    QString name() const { return m_customer.name; }
    // The figure under "Знижка": "5 %".
    QString discountText() const { return m_customer.discount + QStringLiteral(" %"); }
    QString tel() const { return m_customer.tel; }
    bool hasPhone() const { return !m_customer.tel.isEmpty(); }
    QString card() const { return m_customer.card; }
    int tabIndex() const { return m_tabIndex; }

    // A tap on the strip or a swipe of the pages.
    Q_INVOKABLE void setActiveTabIndex(int index);
    // The pencils, the name and the discount: the customer form.
    Q_INVOKABLE void edit();
    // The phone button.
    Q_INVOKABLE void call();

private:
    // The args are built by the caller: GCC 12 miscompiles braced initialisers inside a coroutine.
    QCoro::Task<> editPage(CustomerFormArgs form);

    Customer m_customer;
    int m_tabIndex = 0;
};

} // namespace tovira
