#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "models/catalogue.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <boost/json/object.hpp>
#include <optional>

namespace tovira {

// The customer form: a new customer ("Новий клієнт", "Додати") or a known one (its name, "Зберегти").
// The four texts go to "clients/add" as typed; an edit adds the customer's id ("client_id"), by which
// the back office changes that customer, its phone included. Without an id the phone names the customer.
// After a save the customer the back office answers is put into the cache at once, the whole list is
// reloaded behind it, and the form closes with "".
class CustomerActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString tel READ tel WRITE setTel NOTIFY changed)
    Q_PROPERTY(QString discount READ discount WRITE setDiscount NOTIFY changed)
    Q_PROPERTY(QString card READ card WRITE setCard NOTIFY changed)
public:
    CustomerActivityState(AppContext &context, const CustomerFormArgs &args, QObject *parent = nullptr);

    QString title() const;
    QString buttonText() const;
    QString name() const { return m_name; }
    QString tel() const { return m_tel; }
    QString discount() const { return m_discount; }
    QString card() const { return m_card; }
    void setName(const QString &text);
    void setTel(const QString &text);
    void setDiscount(const QString &text);
    void setCard(const QString &text);

    // What a save sends to "clients/add": the four texts, then "client_id" for an edit.
    boost::json::object saveQuery() const;

    // The button: checks and saves (customerapi).
    Q_INVOKABLE void save();

private:
    QCoro::Task<> customerapi();
    void setText(QString &field, const QString &text);

    std::optional<Customer> m_customer;
    QString m_name;
    QString m_tel;
    QString m_discount;
    QString m_card;
    bool m_saving = false; // a second tap while the first save is out would add the customer twice
};

} // namespace tovira
