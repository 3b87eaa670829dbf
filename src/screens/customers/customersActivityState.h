#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "models/catalogue.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// The customers list ("Клієнти"): the shared customer cache filtered by the search text, reloaded by
// pulling the list down. Browsing, a tap opens the customer's details; in choice mode (the cart's) a
// tap closes the list with that customer. The list draws from the cache whenever the cache changes,
// so a customer saved by the form shows as soon as the reload behind it arrives.
class CustomersActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(bool choose READ choose CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool showsAddButton READ showsAddButton NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    // How a row's amount is drawn.
    enum class Tone { Hidden, Plus, Minus, Plain };

    // A row's roles: id, name, tel, amount (as received), tone ("plus" green, "minus" red, "plain"
    // for an amount that is no number, "" when hidden).
    CustomersActivityState(AppContext &context, const CustomersArgs &args, QObject *parent = nullptr);

    // Whether the customer is listed under the search text: its name, phone or card contains it,
    // case ignored (Ukrainian letters too: "ІВАН" finds "Іван").
    static bool passes(const Customer &customer, const QString &search);
    // An amount that reads as 0 is left out; at least 0 is green, below 0 red. One that is no number
    // is shown as it came, in the plain colour.
    static Tone amountTone(const QString &amount);

    bool choose() const { return m_choose; }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    QString searchText() const { return m_searchText; }
    bool showsAddButton() const;
    QVariantList rows() const { return m_rows; }
    // The ids of the rows shown, in order.
    QStringList rowIds() const;

    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    // The list pulled down: the whole list again from the back office.
    Q_INVOKABLE void refresh();
    // A tap on the row of that customer.
    Q_INVOKABLE void tapCustomer(const QString &id);
    // The add button and "Додати клієнта": the empty customer form.
    Q_INVOKABLE void addCustomer();

private:
    void redraw();
    void setBusy(bool loading, bool refreshing);
    QCoro::Task<> getcustomersapi();
    // Args are built by the callers: GCC 12 miscompiles braced initialisers inside a coroutine.
    QCoro::Task<> openDetails(CustomerDetailsArgs args);
    QCoro::Task<> openForm(CustomerFormArgs args);

    bool m_choose = false;
    bool m_loading = false;
    bool m_refreshing = false;
    QString m_searchText;
    QVariantList m_rows;
};

} // namespace tovira
