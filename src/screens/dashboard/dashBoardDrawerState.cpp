/*
 * Serves the dashboard's side drawer. The header texts are read from the session when asked for,
 * while the number of open payments is a stored figure that refresh() renews. The entries open a
 * screen through the navigator or a cabinet page through the URL launcher. Where something must
 * follow once a screen or dialog closes, a coroutine waits for it and holds a QPointer, since the
 * drawer may be destroyed meanwhile.
 */
#include "dashboard/dashBoardDrawerState.h"

#include "common/pendingSales.h"
#include "common/screenArgs.h"
#include "config/config.h"
#include "dashboard/signOut.h"
#include "platform/navigator.h"
#include "settings/settings.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QPointer>
#include <QUrl>

namespace tovira {

namespace {
const QString signOutTitle = QStringLiteral("Вийти?");
const QString signOutMessage = QStringLiteral("У чеку є товари. Після виходу чек буде очищено.");
} // namespace

DashBoardDrawerState::DashBoardDrawerState(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context) {}

QString DashBoardDrawerState::cashierName() const {
    return m_context.config.session.cashierName();
}

QString DashBoardDrawerState::terminalLine() const {
    const QString &label = m_context.config.session.terminalLabel();
    // The test is for the text "null", not for a missing value.
    return label == u"null" ? QString() : label + u' ';
}

QString DashBoardDrawerState::addressLine() const {
    const QString &address = m_context.config.session.terminalAddress();
    return address.isEmpty() ? QString() : u'(' + address + u')';
}

bool DashBoardDrawerState::fiscal() const {
    // Any value other than "0", an empty one included, counts as fiscal.
    return m_context.config.session.fiscalMode() != u"0";
}

void DashBoardDrawerState::refresh() {
    // Counted before the signal, so a view that reads openPayments on changed() gets the new
    // number.
    m_openPayments = m_openCount.of(m_context);
    emit changed();
}

void DashBoardDrawerState::settleLostSales() {
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while the lambda object is gone when this statement ends and its captures with it.
    [](QPointer<DashBoardDrawerState> self) -> QCoro::Task<> {
        co_await settlePendingSales(self->m_context, self);
        if (self)
            self->refresh();
    }(this);
}

void DashBoardDrawerState::openOpenPayments() {
    [](QPointer<DashBoardDrawerState> self) -> QCoro::Task<> {
        co_await openScreen<ScreenId::OpenPayments>(self->m_context.navigator);
        if (self)
            self->refresh();
    }(this);
}

void DashBoardDrawerState::openDevices() {
    openScreen<ScreenId::Devices>(m_context.navigator);
}

void DashBoardDrawerState::openShift() {
    openScreen<ScreenId::Shift>(m_context.navigator);
}

void DashBoardDrawerState::openSales() {
    openScreen<ScreenId::Sales>(m_context.navigator);
}

void DashBoardDrawerState::openCustomers() {
    openScreen<ScreenId::Customers>(m_context.navigator, CustomersArgs{.choose = false});
}

void DashBoardDrawerState::openProducts() {
    showProducts();
}

QCoro::Task<> DashBoardDrawerState::showProducts() {
    const QPointer<DashBoardDrawerState> self(this);
    co_await openScreen<ScreenId::Products>(m_context.navigator);
    // The dashboard answers this signal by loading its goods again, so it is sent only after the
    // screen has closed.
    if (self)
        emit productsClosed();
}

void DashBoardDrawerState::openTerminalSettings() {
    openCabinetPage(QStringLiteral("/terminals/view/") + m_context.config.session.terminalNo());
}

void DashBoardDrawerState::openCabinet() {
    openCabinetPage(QStringLiteral("/reports"));
}

void DashBoardDrawerState::openCabinetPage(const QString &path) {
    // A copy is changed, so the setting keeps its own address. The path is added to the one
    // already there: a base path of /app with /reports gives /app/reports.
    QUrl page = m_context.settings.cabinetUrl;
    page.setPath(page.path() + path);
    launchURL(m_context.urlLauncher, page.toString());
}

void DashBoardDrawerState::logout() {
    askAndSignOut();
}

QCoro::Task<> DashBoardDrawerState::askAndSignOut() {
    const QPointer<DashBoardDrawerState> self(this);
    AppContext &app = m_context;
    // An empty cart goes straight to signOut() without a question.
    if (!app.config.sale.isEmpty()) {
        // The cart would be lost with the session: the cashier says so first.
        const bool agreed = co_await twoButtonDialog(app.dialogs, this, signOutTitle, signOutMessage);
        if (!self || !agreed)
            co_return;
    }
    signOut(app);
}

} // namespace tovira
