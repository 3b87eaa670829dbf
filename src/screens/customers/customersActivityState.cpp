/*
 * Keeps the rows of the customer list as a filtered copy of the catalogue cache. redraw() rebuilds
 * them from the cache and the search text, and runs on opening, on a new search, on
 * customersChanged and after a saved form. getcustomersapi() never touches the rows itself: it
 * replaces the cache and the signal does the rest. A tap either answers with the customer or opens
 * its details, as m_choose says.
 */
#include "customers/customersActivityState.h"

#include "api/toviraApi.h"
#include "catalogue/catalogueOperations.h"
#include "common/catalogueReloads.h"
#include "common/transferError.h"
#include "config/config.h"
#include "text/numberText.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QPointer>
#include <QVariantMap>

namespace tovira {

namespace {

QString toneName(CustomersActivityState::Tone tone) {
    switch (tone) {
    case CustomersActivityState::Tone::Plus:
        return QStringLiteral("plus");
    case CustomersActivityState::Tone::Minus:
        return QStringLiteral("minus");
    case CustomersActivityState::Tone::Plain:
        return QStringLiteral("plain");
    case CustomersActivityState::Tone::Hidden:
        break;
    }
    return QString();
}

QVariantMap rowOf(const Customer &customer) {
    return {{QStringLiteral("id"), customer.id},
            {QStringLiteral("name"), customer.name},
            {QStringLiteral("tel"), customer.tel},
            {QStringLiteral("amount"), customer.amount},
            {QStringLiteral("tone"), toneName(CustomersActivityState::amountTone(customer.amount))}};
}

} // namespace

CustomersActivityState::CustomersActivityState(AppContext &context, const CustomersArgs &args,
                                               QObject *parent)
    : ScreenState(context, parent)
    , m_choose(args.choose) {
    // With this as the receiver the connection ends with the screen, so a later cache change
    // cannot reach a dead one.
    connect(&context.config.catalogue, &CatalogueCache::customersChanged, this,
            &CustomersActivityState::redraw);
    redraw();
}

bool CustomersActivityState::passes(const Customer &customer, const QString &search) {
    if (search.isEmpty())
        return true;
    // Plain substring match without case: "iv" finds "Ivan", and "067" finds a phone or card that
    // contains it, but "06 7" does not find "067".
    const QString wanted = search.toLower();
    return customer.name.toLower().contains(wanted) || customer.tel.toLower().contains(wanted) ||
           customer.card.toLower().contains(wanted);
}

// Text that does not parse as a number stays Plain; of the numbers, 12.5 is Plus, -3 is Minus and
// 0 is Hidden, which toneName() turns into an empty string.
CustomersActivityState::Tone CustomersActivityState::amountTone(const QString &amount) {
    const std::optional<double> value = num::parse(amount);
    if (!value)
        return Tone::Plain;
    if (*value == 0)
        return Tone::Hidden;
    return *value > 0 ? Tone::Plus : Tone::Minus;
}

bool CustomersActivityState::showsAddButton() const {
    // Asks the cache, not the rows, so a search that matches nobody does not bring up the button.
    return context().config.catalogue.customers().isEmpty() && !m_loading;
}

QStringList CustomersActivityState::rowIds() const {
    QStringList ids;
    for (const QVariant &row : m_rows)
        ids.append(row.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

void CustomersActivityState::redraw() {
    m_rows.clear();
    for (const auto &[id, customer] : context().config.catalogue.customers())
        if (passes(customer, m_searchText))
            m_rows.append(rowOf(customer));
    emit changed();
}

void CustomersActivityState::setBusy(bool loading, bool refreshing) {
    m_loading = loading;
    m_refreshing = refreshing;
    emit changed();
}

void CustomersActivityState::setSearchText(const QString &text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    redraw();
}

void CustomersActivityState::refresh() {
    if (m_loading)
        return;
    m_refreshing = true;
    getcustomersapi();
}

QCoro::Task<> CustomersActivityState::getcustomersapi() {
    const QPointer<CustomersActivityState> self(this);
    AppContext &app = context();
    const bool up = co_await checkInternet(app.connectivity);
    if (!self)
        co_return;
    if (!up) {
        oneButtonDialog(app.dialogs, this, noNetworkTitle, QString());
        // Also takes down the m_refreshing that refresh() raised.
        setBusy(false, false);
        co_return;
    }
    setBusy(true, true);
    Outcome<Customers> answer = co_await getCustomers(app.api);
    if (!self)
        co_return;
    if (!answer) {
        // The cache is left alone here, so the list stays as it was.
        showTransferError(app.dialogs, this, answer.reason);
        setBusy(false, false);
        co_return;
    }
    // The flags and the search text must be settled before the cache changes, because its signal
    // redraws the list: otherwise the new customers would be filtered by the old search and drawn
    // with loading still set.
    m_loading = false;
    m_refreshing = false;
    m_searchText.clear();
    // Redraws through customersChanged.
    app.config.catalogue.replaceCustomers(std::move(answer->data));
}

void CustomersActivityState::tapCustomer(const QString &id) {
    const Customer *customer = context().config.catalogue.customers().find(id);
    // An id that is no longer in the cache is ignored.
    if (!customer)
        return;
    // Choosing closes the list with the whole customer, not just its id.
    if (m_choose)
        close(QVariant::fromValue(*customer));
    else
        openDetails(CustomerDetailsArgs{*customer});
}

void CustomersActivityState::addCustomer() {
    openForm(CustomerFormArgs());
}

// A saved form or details screen has put its values into the cache or started the reload that will;
// either way the list redraws from the cache, now and when the reload arrives.
QCoro::Task<> CustomersActivityState::openDetails(CustomerDetailsArgs args) {
    const QPointer<CustomersActivityState> self(this);
    const auto saved = co_await openScreen<ScreenId::CustomerDetails>(context().navigator, std::move(args));
    if (self && saved)
        redraw();
}

QCoro::Task<> CustomersActivityState::openForm(CustomerFormArgs args) {
    const QPointer<CustomersActivityState> self(this);
    const auto saved = co_await openScreen<ScreenId::Customer>(context().navigator, std::move(args));
    // A form left by back gives no value and asks for no redraw.
    if (self && saved)
        redraw();
}

} // namespace tovira
