#pragma once
#include "common/appContext.h"
#include "openPayments/openItems.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// The dashboard's side drawer (DashBoardDrawer.qml): who works at which cash register, read from the
// session each time it opens, and its entries: the shift, the catalogue, the customers, the day's
// checks, two pages of the web cabinet and sign-out. The dashboard makes it and reloads its goods when
// the catalogue it opened closes.
class DashBoardDrawerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard makes its drawer")
    Q_PROPERTY(QString cashierName READ cashierName NOTIFY changed)
    Q_PROPERTY(QString terminalLine READ terminalLine NOTIFY changed)
    Q_PROPERTY(QString addressLine READ addressLine NOTIFY changed)
    Q_PROPERTY(bool fiscal READ fiscal NOTIFY changed)
    Q_PROPERTY(int openPayments READ openPayments NOTIFY changed)
public:
    DashBoardDrawerState(AppContext &context, QObject *parent);

    QString cashierName() const;
    // The terminal's label and a space; "" for a terminal labelled "null".
    QString terminalLine() const;
    // "(address)", or "" for a terminal without one.
    QString addressLine() const;
    // Only "0" is a non-fiscal register.
    bool fiscal() const;
    // How many payments are still in doubt: the badge on the drawer button, counted at refresh().
    int openPayments() const { return m_openPayments; }
    // The drawer is about to show (or the dashboard is back on top): its header is read again and
    // what is open counted.
    Q_INVOKABLE void refresh();
    // Looks up every sale whose answer was lost, before the next sale is taken, then counts what
    // stays open (a start with reload: start-up, sign-in).
    void settleLostSales();

    // "Пристрої": the printer, the card terminal and the bridge of this counter.
    Q_INVOKABLE void openDevices();
    // "Незавершені оплати"; counted again on the way back.
    Q_INVOKABLE void openOpenPayments();

    Q_INVOKABLE void openShift();
    Q_INVOKABLE void openSales();
    // Customers for browsing, not for choosing.
    Q_INVOKABLE void openCustomers();
    // The catalogue screen; `productsClosed` once it closes.
    Q_INVOKABLE void openProducts();
    // The web cabinet's page of this cash register, and its reports, in the browser.
    Q_INVOKABLE void openTerminalSettings();
    Q_INVOKABLE void openCabinet();
    // "Вийти": with goods in the cart the cashier is asked first; a "no" changes nothing.
    Q_INVOKABLE void logout();

signals:
    // The header is to be read again.
    void changed();
    // The catalogue screen closed: goods may have been added, edited or deleted there.
    void productsClosed();

private:
    QCoro::Task<> showProducts();
    QCoro::Task<> askAndSignOut();
    void openCabinetPage(const QString &path);

    AppContext &m_context;
    int m_openPayments = 0;
    OpenItemsCount m_openCount;
};

} // namespace tovira
