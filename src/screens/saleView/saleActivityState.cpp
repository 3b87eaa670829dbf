/*
 * Shows one issued check and starts its refund. The heading, total, comment and customer come from
 * the sale handed in and are there at once, while the goods lines, page link and printing depend
 * on m_check, which is empty until getSaleProductsApi() fills it. A refund first loads the earlier
 * refunds, then rebuilds the shared cart in the config and opens the cart screen. Coroutines that
 * use members after a wait check a QPointer first, since the screen may have closed.
 */
#include "saleView/saleActivityState.h"

#include "api/toviraApi.h"
#include "common/appContext.h"
#include "common/saleSeams.h"
#include "common/transferError.h"
#include "config/config.h"
#include "platform/dialogs.h"
#include "saleView/refundStart.h"
#include "sales/saleRowTexts.h"
#include "sales/salesOperations.h"
#include "settings/settings.h"
#include "text/jsonText.h"
#include "text/numberText.h"
#include "utils/operationType.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>
#include <QVariantMap>
#include <boost/json/array.hpp>

namespace tovira {

Q_LOGGING_CATEGORY(lcSaleView, "tovira.sale.view")

namespace {

QString leftOutMessage(const QStringList &names) {
    return QStringLiteral("Цих товарів уже немає в каталозі: ") + names.join(QStringLiteral(", "));
}

// Out of the coroutine below: g++ 12 rejects initializer lists inside a coroutine body.
RefundOf refundOf(const Check &check) {
    return {check.guid, check.ordertaxnum, refundRrnOf(check)};
}

} // namespace

QString lineAmountText(const SaleProduct &line) {
    const std::optional<double> quantity = num::parse(line.quantity);
    const std::optional<double> price = num::parse(line.price);
    // Without both numbers the amount stays blank; "1.5" at "20" gives "30.00".
    if (!quantity || !price)
        return QString();
    return num::fixed(*quantity * *price, 2);
}

SaleActivityState::SaleActivityState(AppContext &context, const SaleArgs &args)
    : ScreenState(context)
    , m_sale(args.sale) {}

QString SaleActivityState::title() const {
    return operationTypeName(m_sale.operation_type);
}

QString SaleActivityState::fiscalText() const {
    return m_sale.ordertaxnum.isEmpty() ? QStringLiteral("Не фіскальний чек \n")
                                        : QStringLiteral("ФН") + m_sale.ordertaxnum + u'\n';
}

QString SaleActivityState::createdText() const {
    return dateTimeText(m_sale.created);
}

QVariantList SaleActivityState::lines() const {
    QVariantList rows;
    for (const SaleProduct &line : m_check.sales)
        rows.append(QVariantMap{{QStringLiteral("quantity"), line.quantity},
                                {QStringLiteral("name"), line.product_name},
                                {QStringLiteral("price"), line.price + QStringLiteral("грн")},
                                {QStringLiteral("amount"), lineAmountText(line)}});
    return rows;
}

QStringList SaleActivityState::paymentTexts() const {
    QStringList texts;
    for (const Payment &payment : m_payments)
        texts.append(payment.label + u' ' + payment.value);
    return texts;
}

// The sum as sent when it is not a number.
QString SaleActivityState::totalText() const {
    if (m_sale.sum.isEmpty())
        return QString();
    const std::optional<double> sum = num::parse(m_sale.sum);
    return QStringLiteral("Всього ") + (sum ? num::fixed(*sum, 2) : m_sale.sum);
}

bool SaleActivityState::canRefund() const {
    // Other documents, refunds among them, cannot be refunded in turn.
    return m_sale.operation_type == u"Продажа";
}

bool SaleActivityState::canPrint() const {
    // print() uses the receipt printer without a check of its own, so it must be reached through
    // this condition.
    return context().receipt && !m_check.sales.isEmpty();
}

QUrl SaleActivityState::messageUrl() const {
    QUrl url = context().settings.chatHost;
    url.setPath(QStringLiteral("/send"));
    QUrlQuery query;
    // Encoded whole, so "&", "#", "?" and "+" reach the messenger as they are.
    query.setQueryItems(
        {{QStringLiteral("phone"), QString::fromLatin1(QUrl::toPercentEncoding(m_sale.phone))},
         {QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(m_check.local_link))}});
    url.setQuery(query);
    return url;
}

// Emits even when the flag keeps its value, so callers can change other members first and announce
// everything with this one signal.
void SaleActivityState::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

void SaleActivityState::start() {
    // The task is not awaited: loading goes on by itself while the payments, which came with the
    // sale, are read right away.
    getSaleProductsApi();
    readPayments();
}

// A payments text that cannot be read shows no payments; the rest of the check still shows.
void SaleActivityState::readPayments() {
    if (m_sale.payments.isEmpty())
        return;
    const std::optional<boost::json::value> parsed = json::parse(m_sale.payments.toStdString());
    if (!parsed || !parsed->is_array()) {
        qCWarning(lcSaleView).noquote() << "unreadable payments of check" << m_sale.guid;
        return;
    }
    // An element that is not an object or does not make a payment is skipped and the rest are
    // kept. Payments are appended, so a second start() would list them twice.
    for (const boost::json::value &element : parsed->get_array())
        if (const std::optional<Payment> payment =
                element.is_object() ? Payment::fromJson(element.get_object()) : std::nullopt)
            m_payments.append(*payment);
    emit changed();
}

QCoro::Task<> SaleActivityState::getSaleProductsApi() {
    const QPointer<SaleActivityState> self(this);
    AppContext &app = context();
    if (!co_await checkInternet(app.connectivity)) {
        // m_loading is true from construction, so this early exit has to clear it as well or the
        // indicator would never end.
        if (self) {
            oneButtonDialog(app.dialogs, this, QStringLiteral("Помилка мережі"), QString());
            setLoading(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    setLoading(true);
    boost::json::object params;
    params["guid"] = m_sale.guid.toStdString();
    const std::optional<Check> check = co_await getCheck(app.api, std::move(params));
    if (!self)
        co_return;
    if (!check) {
        setLoading(false);
        showTransferError(app.dialogs, this, app.api.err());
        co_return;
    }
    // An answer without lines is not kept: m_check stays as it was, and with it the page link and
    // canPrint().
    if (!check->sales.isEmpty())
        m_check = *check;
    // Comes after m_check is set, so the signal that ends the loading also makes the view read the
    // new lines and link.
    setLoading(false);
}

void SaleActivityState::callCustomer() {
    makeCall(context().urlLauncher, m_sale.phone);
}

void SaleActivityState::messageCustomer() {
    // Full encoding keeps the escapes made in messageUrl() when the address becomes text.
    launchURL(context().urlLauncher, messageUrl().toString(QUrl::FullyEncoded));
}

void SaleActivityState::openCheckPage() {
    if (hasCheckPage())
        launchURL(context().urlLauncher, m_check.local_link);
}

void SaleActivityState::showComment() {
    oneButtonDialog(context().dialogs, this, QString(), m_sale.comment);
}

void SaleActivityState::refund() {
    beginRefund();
}

QCoro::Task<> SaleActivityState::beginRefund() {
    const QPointer<SaleActivityState> self(this);
    AppContext &app = context();
    Config &config = app.config;
    // With no lines there is nothing to look up, so the cart is emptied and the user told without
    // asking the register.
    if (m_check.sales.isEmpty()) {
        config.clearCart();
        oneButtonDialog(app.dialogs, this, emptyTitle, emptyMessage);
        co_return;
    }
    setLoading(true);
    // The cart is still untouched during this wait, so a failed load or a closed screen leaves its
    // goods in place.
    const Outcome<QList<Check>> earlier = co_await earlierRefundsOf(app.api, m_sale);
    if (!self)
        co_return;
    setLoading(false);
    if (!earlier) {
        showTransferError(app.dialogs, this, earlier.reason);
        co_return;
    }
    // Goods no longer in the catalogue are left out here and reported further down by name.
    const RefundGoods refund = refundGoodsOf(m_check, *earlier, config.catalogue);
    config.clearCart();
    config.sale.startRefund(refundOf(m_check), refund.goods);
    // The cart can come out empty in two ways. If goods were found but nothing is left of them,
    // say 2 sold and 2 returned, the check is already refunded; if none were found in the
    // catalogue, it counts as empty. The second clearCart() drops the refund just started, so it
    // does not linger in the cart.
    if (config.sale.isEmpty()) {
        const bool returned = !refund.goods.isEmpty();
        config.clearCart();
        oneButtonDialog(app.dialogs, this, returned ? returnedTitle : emptyTitle,
                        returned ? returnedMessage : emptyMessage);
        co_return;
    }
    // The message does not stop the refund: the cart opens with the remaining goods.
    if (!refund.leftOut.isEmpty())
        oneButtonDialog(app.dialogs, this, leftOutTitle, leftOutMessage(refund.leftOut));
    co_await showCart();
}

void SaleActivityState::printReceipt() {
    // A second tap while a receipt is printing is ignored.
    if (canPrint() && !m_printing)
        print();
}

QCoro::Task<> SaleActivityState::print() {
    const QPointer<SaleActivityState> self(this);
    // Set before the wait, so the guard in printReceipt() holds from the first tap on.
    m_printing = true;
    emit changed();
    co_await context().receipt->printReceipt(m_check);
    if (!self)
        co_return;
    // Reached whatever became of the printing, so the receipt can be printed again; the signal
    // tells the view.
    m_printing = false;
    emit changed();
}

QCoro::Task<> SaleActivityState::showCart() {
    co_await openScreen<ScreenId::Cart>(context().navigator);
}

} // namespace tovira
