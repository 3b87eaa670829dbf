#include "cartActivityState.h"

#include "addDiscountActivityState.h"
#include "addProductDiscountActivityState.h"
#include "cartLines.h"
#include "config.h"
#include "keyboardActivityState.h"
#include "numberText.h"
#include "standardDialogs.h"

#include <QDebug>
#include <QPointer>

namespace tovira {

namespace {

bool isList(const QVariant &answer) {
    return answer.typeId() == QMetaType::QVariantList;
}

bool isText(const QVariant &answer) {
    return answer.typeId() == QMetaType::QString;
}

bool isCustomer(const QVariant &answer) {
    return answer.metaType() == QMetaType::fromType<Customer>();
}

// "[A1, B2]": how the labels of a line are shown under it.
QString labelsText(const QStringList &labels) {
    return u'[' + labels.join(QStringLiteral(", ")) + u']';
}

const QStringList rowRoles{
    QStringLiteral("code"),     QStringLiteral("name"),     QStringLiteral("quantity"),
    QStringLiteral("unit"),     QStringLiteral("unpriced"), QStringLiteral("price"),
    QStringLiteral("discount"), QStringLiteral("labels"),   QStringLiteral("sumBefore"),
    QStringLiteral("sum"),
};

QStringList productNames(const Config &config, const QStringList &codes) {
    QStringList names;
    for (const QString &code : codes)
        names.append(config.products.value(code).name);
    return names;
}

// Out of the coroutine below: g++ 12 rejects QStringLiteral and initializer lists inside a
// coroutine body.
QVariantMap freshDashboardArgs() {
    return {{cartArgs::reload, false}};
}

QString cancelTitle() {
    return QStringLiteral("Відмінити чек");
}

QString cancelQuestion() {
    return QStringLiteral("Видалити всі позиції з чека?");
}

} // namespace

CartActivityState::CartActivityState(AppContext &context, QObject *parent)
    : ScreenState(context, parent)
    , m_discounts(context.config)
    , m_rows(rowRoles) {
    refresh();
}

QVariantMap CartActivityState::rowOf(const QString &code, const QString &quantity) const {
    const Config &config = context().config;
    const Product product = config.products.value(code);
    const QString &currency = config.currencyLabel;
    const double discount = config.productDiscount.value(code, 0.0);
    const bool discounted = discount > 0;
    const bool unpriced = !productPrice(product).has_value();
    const QStringList *labels = config.exciseLabels.find(code);

    return {
        {QStringLiteral("code"), code},
        {QStringLiteral("name"), product.name},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("unit"), u' ' + product.units_name + QStringLiteral(" X ")},
        {QStringLiteral("unpriced"), unpriced},
        {QStringLiteral("price"),
         unpriced ? QStringLiteral("без ціни") : product.priceRetailUAH + u' ' + currency},
        {QStringLiteral("discount"), discounted ? QStringLiteral(" -") + num::fixed(discount, 2) : QString()},
        {QStringLiteral("labels"), labels ? labelsText(*labels) : QString()},
        {QStringLiteral("sumBefore"),
         discounted ? num::fixed(m_discounts.productSumBeforeDiscount(code), 2) + u' ' + currency + u' '
                    : QString()},
        {QStringLiteral("sum"), num::fixed(m_discounts.productSum(code), 2) + u' ' + currency + u' '},
    };
}

QString CartActivityState::refundLine() const {
    const Config &config = context().config;
    QString line = QStringLiteral("Повернення чека #") + config.refundFrom;
    if (!config.refundFromFiscal.isEmpty())
        line +=
            QStringLiteral(" ФН:") + config.refundFromFiscal + QStringLiteral(" RNN:") + config.refundFromRnn;
    return line;
}

QString CartActivityState::customerLine() const {
    const std::optional<Customer> &customer = context().config.selectedCustomer;
    if (!customer)
        return QStringLiteral("Клієнт");
    return customer->name + u' ' + customer->tel + u' ' + customer->email + QStringLiteral(" Знижка: ") +
           customer->discount + u'%';
}

void CartActivityState::refresh() {
    Config &config = context().config;
    const QString &currency = config.currencyLabel;
    View view;
    // First, so that lines whose product left the catalogue are gone before any row is made.
    const double subtotal = calculateTotal(config);

    view.isRefund = config.isRefund;
    view.title = config.isRefund ? QStringLiteral("Повернення") : QStringLiteral("Продаж");
    view.isEmpty = config.cart.isEmpty();
    QList<QVariantMap> rows;
    for (const auto &[code, quantity] : config.cart)
        rows.append(rowOf(code, quantity));
    view.totalText = QStringLiteral("Всього ") + num::fixed(subtotal, 2) + currency;

    const double discount = m_discounts.discountTotal();
    view.hasDiscount = discount > 0;
    view.discountLabel = view.hasDiscount ? QStringLiteral("Знижка: ") + num::fixed(discount, 2)
                                          : QStringLiteral("Додати знижку");
    const double toPay = m_discounts.cartSumWithDiscount();
    if (view.hasDiscount)
        view.toPayText = QStringLiteral("До сплати: ") + num::shortest(toPay) + u' ' + currency;
    if (config.isRefund)
        view.refundText = refundLine();

    view.hasCustomer = config.selectedCustomer.has_value();
    view.customerText = customerLine();
    view.canPay = toPay > 0;
    view.payText =
        view.canPay ? num::fixed(toPay, 2) + u' ' + currency : QStringLiteral("Пусто 0.00 ") + currency;

    m_rows.update(rows);
    m_view = std::move(view);
    emit changed();
}

SaleMap CartActivityState::saleMap() {
    return buildSaleMap(context().config, m_discounts, m_comment);
}

QCoro::Task<> CartActivityState::open(ScreenId id, QVariantMap args,
                                      std::function<void(const QVariant &)> apply) {
    const QPointer<CartActivityState> self(this);
    const ScreenResult answer = co_await context().navigator.push(id, std::move(args));
    if (!self)
        co_return;
    if (answer && apply)
        apply(*answer);
    refresh();
}

void CartActivityState::cancelCheck() {
    confirmCancel();
}

QCoro::Task<> CartActivityState::confirmCancel() {
    const QPointer<CartActivityState> self(this);
    const bool cancel = co_await twoButtonDialog(context().dialogs, this, cancelTitle(), cancelQuestion());
    if (!self || !cancel)
        co_return;
    context().config.clearCart();
    // The check discount entered here must not come back with a quantity change in a new sale.
    m_discounts.clearDiscount();
    refresh();
    co_await open(ScreenId::DashBoard, freshDashboardArgs(), {});
}

void CartActivityState::closeEmptyCart() {
    close(QVariant(QString()));
}

void CartActivityState::editQuantity(const QString &code) {
    const Config &config = context().config;
    const Product *product = config.products.find(code);
    const QString *quantity = config.cart.find(code);
    if (!product || !quantity)
        return;
    m_editedCode = code;
    const bool weighed = product->is_weight == QStringLiteral("1");
    const KeyboardParams keypad{.title = product->name,
                                .hint = QStringLiteral("Кількість"),
                                .value = *quantity,
                                .isDecimal = weighed,
                                .fractionDigits = weighed ? 3 : 0};
    open(ScreenId::Keyboard, keypad.toArgs(), [this](const QVariant &answer) {
        if (isText(answer))
            m_discounts.setQuantity(m_editedCode, answer.toString());
    });
}

void CartActivityState::removeLine(const QString &code) {
    m_discounts.removeLine(code);
    refresh();
}

void CartActivityState::addProductDiscount(const QString &code) {
    if (!context().config.cart.contains(code))
        return;
    const QVariantMap args = AddProductDiscountActivityState::args(code, m_discounts.discountIsPercent(),
                                                                   m_discounts.discountText());
    open(ScreenId::AddProductDiscount, args, [this, code](const QVariant &answer) {
        if (isList(answer))
            m_discounts.applyLineDiscountAnswer(code, answer.toList());
        else
            qWarning() << "Line discount: unexpected answer" << answer;
    });
}

void CartActivityState::addDiscount() {
    const QVariantMap args =
        AddDiscountActivityState::args(m_discounts.discountIsPercent(), m_discounts.discountText());
    open(ScreenId::AddDiscount, args, [this](const QVariant &answer) {
        if (isList(answer))
            m_discounts.applyCheckDiscountAnswer(answer.toList());
        else
            qWarning() << "Check discount: unexpected answer" << answer;
    });
}

void CartActivityState::clearDiscount() {
    m_discounts.clearDiscount();
    refresh();
}

void CartActivityState::addCustomer() {
    open(ScreenId::Customers, {{cartArgs::choose, true}}, [this](const QVariant &answer) {
        if (isCustomer(answer))
            m_discounts.applyCustomer(answer.value<Customer>());
        else
            qWarning() << "Customer choice: unexpected answer" << answer;
    });
}

void CartActivityState::clearCustomer() {
    context().config.selectedCustomer.reset();
    refresh();
}

bool CartActivityState::everyLineHasAPrice() {
    const QStringList unpriced = unpricedLines(context().config);
    if (unpriced.isEmpty())
        return true;
    oneButtonDialog(context().dialogs, this, QStringLiteral("Товари без ціни"),
                    QStringLiteral("Чек не можна оплатити: у ньому є товари без ціни (%1). Вкажіть їм ціну в "
                                   "каталозі або видаліть їх із чека.")
                        .arg(productNames(context().config, unpriced).join(QStringLiteral(", "))));
    return false;
}

void CartActivityState::pay() {
    if (!everyLineHasAPrice() || !(m_discounts.cartSumWithDiscount() > 0))
        return;
    open(ScreenId::Payment, {{cartArgs::sale, QVariant::fromValue(saleMap())}}, {});
}

} // namespace tovira
