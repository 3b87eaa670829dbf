/*
 * Shows one customer from a copy taken when the screen opened. edit() hands that copy to the
 * customer form and editPage() waits for it: a saved form closes this screen as well, a back
 * leaves it open.
 */
#include "customerDetails/customerDetailsActivityState.h"

#include "platform/urlLauncher.h"
#include "utils/outsideLinks.h"

#include <QPointer>

namespace tovira {

CustomerDetailsActivityState::CustomerDetailsActivityState(AppContext &context,
                                                           const CustomerDetailsArgs &args, QObject *parent)
    : ScreenState(context, parent)
    , m_customer(args.customer) {}

void CustomerDetailsActivityState::setActiveTabIndex(int index) {
    // The two tabs are 0 and 1; a call with -1, 2 or the current index changes nothing and sends
    // no signal.
    if (index == m_tabIndex || index < 0 || index > 1)
        return;
    m_tabIndex = index;
    emit changed();
}

void CustomerDetailsActivityState::edit() {
    CustomerFormArgs form;
    form.customer = m_customer;
    editPage(std::move(form));
}

void CustomerDetailsActivityState::call() {
    makeCall(context().urlLauncher, m_customer.tel);
}

QCoro::Task<> CustomerDetailsActivityState::editPage(CustomerFormArgs form) {
    const QPointer<CustomerDetailsActivityState> self(this);
    const auto saved = co_await openScreen<ScreenId::Customer>(context().navigator, std::move(form));
    if (self && saved)
        close(QVariant::fromValue(QString()));
}

} // namespace tovira
