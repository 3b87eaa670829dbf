/*
 * Holds the form's four texts and saves them in one coroutine. save() refuses a second run, then
 * customerapi() checks the network and the phone, sends saveQuery(), puts the answered customer
 * into the cache, starts the reload of the list and closes the screen. A failure ends in a dialog
 * with the form still open and its texts kept. The screen can be gone after a co_await, so a
 * QPointer is checked each time.
 */
#include "customer/customerActivityState.h"

#include "api/toviraApi.h"
#include "common/catalogueReloads.h"
#include "common/transferError.h"
#include "config/config.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QPointer>
#include <boost/json/object.hpp>

namespace tovira {

namespace {

boost::json::string utf8(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    return boost::json::string(boost::json::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// The customer the back office answered, when its answer carries one.
std::optional<Customer> answeredCustomer(const ApiResult &answer) {
    if (!answer.envelope)
        return std::nullopt;
    const boost::json::value *data = answer.envelope->if_contains("data");
    if (!data || !data->is_object())
        return std::nullopt;
    std::optional<Customer> customer = Customer::fromJson(data->as_object());
    // An answer without a usable customer is no failure: the save still closes the form and leaves
    // the list to the reload.
    return customer && !customer->id.isEmpty() ? customer : std::nullopt;
}

} // namespace

CustomerActivityState::CustomerActivityState(AppContext &context, const CustomerFormArgs &args,
                                             QObject *parent)
    : ScreenState(context, parent)
    , m_customer(args.customer) {
    // m_customer stays as it was opened and decides between edit and new; only the four copies
    // follow the typing, so the title keeps the old name.
    if (m_customer) {
        m_name = m_customer->name;
        m_tel = m_customer->tel;
        m_discount = m_customer->discount;
        m_card = m_customer->card;
    }
}

QString CustomerActivityState::title() const {
    return m_customer ? m_customer->name : QStringLiteral("Новий клієнт");
}

QString CustomerActivityState::buttonText() const {
    return m_customer ? QStringLiteral("Зберегти") : QStringLiteral("Додати");
}

void CustomerActivityState::setText(QString &field, const QString &text) {
    // An unchanged text sends no signal, which keeps a field bound both ways from echoing.
    if (field == text)
        return;
    field = text;
    emit changed();
}

void CustomerActivityState::setName(const QString &text) {
    setText(m_name, text);
}
void CustomerActivityState::setTel(const QString &text) {
    setText(m_tel, text);
}
void CustomerActivityState::setDiscount(const QString &text) {
    setText(m_discount, text);
}
void CustomerActivityState::setCard(const QString &text) {
    setText(m_card, text);
}

// Sent as typed: a phone of blanks is not empty and goes to the back office to judge.
boost::json::object CustomerActivityState::saveQuery() const {
    boost::json::object query{{"client_name", utf8(m_name)},
                              {"client_discount", utf8(m_discount)},
                              {"client_tel", utf8(m_tel)},
                              {"client_card", utf8(m_card)}};
    // An edit names its customer, so that a changed phone changes that customer instead of adding one.
    if (m_customer)
        query["client_id"] = utf8(m_customer->id);
    return query;
}

void CustomerActivityState::save() {
    // m_saving is already down when the form closes, so closed() is what stops a tap from then on.
    if (m_saving || closed())
        return;
    customerapi();
}

QCoro::Task<> CustomerActivityState::customerapi() {
    const QPointer<CustomerActivityState> self(this);
    AppContext &app = context();
    // Raised before the first co_await, so a tap during the network check is refused as well.
    m_saving = true;
    emit changed();
    const bool up = co_await checkInternet(app.connectivity);
    if (!self)
        co_return;
    // The network is judged first: offline with no phone typed, the cashier sees noNetworkTitle,
    // not the request for a number.
    if (!up || m_tel.isEmpty()) {
        m_saving = false;
        oneButtonDialog(app.dialogs, this, up ? QStringLiteral("Введіть номер телефону") : noNetworkTitle,
                        QString());
        co_return;
    }
    const ApiResult answer = co_await app.api.api(QStringLiteral("clients/add"), saveQuery());
    if (!self)
        co_return;
    m_saving = false;
    if (!answer.accepted()) {
        oneButtonDialog(app.dialogs, this, QStringLiteral("Помилка"), refusalText(answer.refusal));
        co_return;
    }
    if (std::optional<Customer> customer = answeredCustomer(answer)) {
        QList<Customer> saved;
        saved.append(std::move(*customer));
        app.config.catalogue.putCustomers(std::move(saved));
    }
    regetcustomersapi(app);
    // An empty string is still an answer, unlike the nullopt of back(), and tells the opener that
    // something was saved.
    close(QVariant::fromValue(QString()));
}

} // namespace tovira
