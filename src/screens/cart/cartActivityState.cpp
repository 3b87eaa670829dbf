/*
 * Turns the sale held in the shared config into the texts of a cart, and turns taps into changes
 * of that sale. An edit is followed by refresh(), either directly or through open(), which waits
 * for another screen, applies its answer and redraws. refresh() rebuilds the rows and the view
 * from the sale, so no shown figure has to be adjusted by hand. The coroutines hold a QPointer to
 * the state, because it can be destroyed while they wait.
 */
#include "cart/cartActivityState.h"

#include "addDiscount/addDiscountActivityState.h"
#include "addProductDiscount/addProductDiscountActivityState.h"
#include "config/config.h"
#include "config/saleMap.h"
#include "keyboard/keyboardActivityState.h"
#include "text/numberText.h"
#include "utils/standardDialogs.h"

#include <QDebug>
#include <QPointer>
#include <utility>

namespace tovira {

namespace {

// "[A1, B2]": how the labels of a line are shown under it.
QString labelsText(const QStringList &labels) {
    return u'[' + labels.join(QStringLiteral(", ")) + u']';
}

QStringList productNames(const CatalogueCache &catalogue, const QStringList &codes) {
    QStringList names;
    for (const QString &code : codes)
        names.append(catalogue.products().value(code).name);
    return names;
}

// Out of the coroutine below: g++ 12 rejects QStringLiteral and initializer lists inside a
// coroutine body.
DashBoardArgs freshDashboardArgs() {
    return {.reload = false};
}

QString refundTitle() {
    return QStringLiteral("Повернення");
}

QString cancelTitle() {
    return QStringLiteral("Відмінити чек");
}

QString cancelQuestion() {
    return QStringLiteral("Видалити всі позиції з чека?");
}

} // namespace

CartActivityState::CartActivityState(AppContext &context, QObject *parent)
    : ScreenState(context, parent) {
    // Without this first call the view would show the defaults of View, an empty title among them,
    // until some action redrew it.
    refresh();
}

CartRow CartActivityState::rowOf(const QString &code, const QString &quantity) const {
    const SaleInProgress &sale = context().config.sale;
    const Product product = context().config.catalogue.products().value(code);
    const QString &currency = SaleInProgress::currencyLabel;
    const double discount = sale.productDiscount().value(code, 0.0);
    const bool discounted = discount > 0;
    // A price known to either the sale or the catalogue is enough; "без ціни" appears only when
    // both lack one.
    const bool unpriced = !sale.soldPrice(code) && !productPrice(product).has_value();
    // find() gives a pointer, null for a line without labels, hence the test before it is
    // dereferenced below.
    const QStringList *labels = sale.exciseLabels().find(code);

    return {
        .code = code,
        .name = product.name,
        .quantity = quantity,
        .unit = u' ' + product.units_name + QStringLiteral(" X "),
        .unpriced = unpriced,
        .price = unpriced ? QStringLiteral("без ціни") : sale.priceText(code) + u' ' + currency,
        .discount = discounted ? QStringLiteral(" -") + num::fixed(discount, 2) : QString(),
        .labels = labels ? labelsText(*labels) : QString(),
        .sumBefore = discounted ? num::fixed(sale.productSumBeforeDiscount(code), 2) + u' ' + currency + u' '
                                : QString(),
        .sum = num::fixed(sale.productSum(code), 2) + u' ' + currency + u' ',
    };
}

QString CartActivityState::refundLine() const {
    const SaleInProgress &sale = context().config.sale;
    QString line = QStringLiteral("Повернення чека #") + sale.refundFrom();
    // The fiscal number decides for both: without it the RNN is left out too.
    if (!sale.refundFromFiscal().isEmpty())
        line +=
            QStringLiteral(" ФН:") + sale.refundFromFiscal() + QStringLiteral(" RNN:") + sale.refundFromRnn();
    return line;
}

QString CartActivityState::customerLine() const {
    const SaleInProgress &sale = context().config.sale;
    const std::optional<Customer> &customer = sale.selectedCustomer();
    if (!customer)
        return QStringLiteral("Клієнт");
    const QString who = customer->name + u' ' + customer->tel + u' ' + customer->email;
    // A refund's discounts are the check's: the customer's own would not apply.
    if (sale.isRefund())
        return who;
    return who + QStringLiteral(" Знижка: ") + customer->discount + u'%';
}

void CartActivityState::refresh() {
    const SaleInProgress &sale = context().config.sale;
    const QString &currency = SaleInProgress::currencyLabel;
    // Starts from the defaults each time, so a text not set below, such as toPayText without a
    // discount or refundText in an ordinary sale, comes out empty instead of staying from the last
    // redraw.
    View view;
    const double subtotal = sale.subtotal();

    view.isRefund = sale.isRefund();
    view.title = sale.isRefund() ? QStringLiteral("Повернення") : QStringLiteral("Продаж");
    view.isEmpty = sale.isEmpty();
    QList<CartRow> rows;
    for (const auto &[code, quantity] : sale.cart())
        rows.append(rowOf(code, quantity));
    view.totalText = QStringLiteral("Всього ") + num::fixed(subtotal, 2) + currency;

    const double discount = sale.discountTotal();
    view.hasDiscount = discount > 0;
    view.discountLabel = view.hasDiscount ? QStringLiteral("Знижка: ") + num::fixed(discount, 2)
                                          : QStringLiteral("Додати знижку");
    const double toPay = sale.cartSumWithDiscount();
    if (view.hasDiscount)
        view.toPayText = QStringLiteral("До сплати: ") + num::shortest(toPay) + u' ' + currency;
    if (sale.isRefund())
        view.refundText = refundLine();

    view.hasCustomer = sale.selectedCustomer().has_value();
    view.customerText = customerLine();
    // A sum of 27 gives "27.00 " with the currency; a sum of 0 gives "Пусто 0.00 " with the
    // currency and canPay false. pay() tests the sum again for itself.
    view.canPay = toPay > 0;
    view.payText =
        view.canPay ? num::fixed(toPay, 2) + u' ' + currency : QStringLiteral("Пусто 0.00 ") + currency;

    // The model announces its rows through its own signals. The other texts are moved in together
    // before changed(), so a binding that reads them on the signal finds the whole new view.
    m_rows.update(rows);
    m_view = std::move(view);
    emit changed();
}

SaleMap CartActivityState::saleMap() const {
    return buildSaleMap(context().config, m_comment);
}

// The arguments and the function are taken by value because the coroutine goes on after its caller
// has returned; a reference to a caller's temporary would dangle at the first wait. Callers drop
// the returned task, and the rest runs when the opened screen answers.
template <ScreenId id>
QCoro::Task<> CartActivityState::open(ScreenArgsOf<id> args,
                                      std::function<void(const ScreenAnswerOf<id> &)> apply) {
    const QPointer<CartActivityState> self(this);
    const std::optional<ScreenAnswerOf<id>> answer =
        co_await openScreen<id>(context().navigator, std::move(args));
    // The cart may have gone while the other screen was up. Then neither the function, which may
    // have captured this state, nor refresh() may run.
    if (!self)
        co_return;
    // Both are tested because going back gives no answer and pay() passes no function. The redraw
    // follows in either case.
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
    // The state is tested before the answer, and a refusal leaves the sale as it was.
    if (!self || !cancel)
        co_return;
    // The sale is emptied and redrawn first, because the call that follows takes this cart off the
    // stack; nothing touches the state after it.
    context().config.clearCart();
    refresh();
    // A fresh start: the new sale's dashboard in place of the whole stack, this cart included.
    replaceAllScreens<ScreenId::DashBoard>(context().navigator, freshDashboardArgs());
}

void CartActivityState::closeEmptyCart() {
    close(QVariant(QString()));
}

void CartActivityState::editQuantity(const QString &code) {
    const Config &config = context().config;
    const Product *product = config.catalogue.product(code);
    const QString *quantity = config.sale.cart().find(code);
    // A code missing from the catalogue or from the cart opens nothing; both pointers are
    // dereferenced below.
    if (!product || !quantity)
        return;
    // Kept in a member because the keypad answers after this call has returned and its function
    // reads the code from here.
    m_editedCode = code;
    // Weighed goods take up to three decimals, such as 1.250; other goods take whole numbers.
    const bool weighed = product->is_weight == QStringLiteral("1");
    const KeyboardParams keypad{.title = product->name,
                                .hint = QStringLiteral("Кількість"),
                                .value = *quantity,
                                .isDecimal = weighed,
                                .fractionDigits = weighed ? 3 : 0};
    if (config.sale.isRefund() && config.sale.refundable().goesBackByLabel(code)) {
        chooseLabels(code);
        return;
    }
    open<ScreenId::Keyboard>(keypad, [this](const QString &typed) {
        // setQuantity() can leave a message here; while it stays empty no dialog follows.
        QString capped;
        context().config.sale.setQuantity(m_editedCode, typed, &capped);
        if (!capped.isEmpty())
            oneButtonDialog(context().dialogs, this, refundTitle(), capped);
    });
}

void CartActivityState::chooseLabels(const QString &code) {
    // One choice at a time: a second tap while it is open is dropped, so the pointer to the
    // running choice is not overwritten.
    if (m_labelEntry)
        return;
    // The state is the parent, so an unfinished choice is deleted with it. The entry is also the
    // context object of the first connection below, which therefore ends with the entry and does
    // not pile up from one choice to the next.
    m_labelEntry = new ExciseLabelEntry(context().config.sale, code, this);
    // Each label ticked or scanned changes the line under the dialog.
    connect(&context().config.sale, &SaleInProgress::changed, m_labelEntry, [this] { refresh(); });
    connect(m_labelEntry, &ExciseLabelEntry::finished, this, &CartActivityState::labelsChosen);
    emit labelEntryChanged();
}

void CartActivityState::labelsChosen() {
    // The member is null before labelEntryChanged() goes out, so the view no longer reads the
    // finished entry. The deletion is deferred because this slot runs inside a signal of that same
    // object.
    std::exchange(m_labelEntry, nullptr)->deleteLater();
    emit labelEntryChanged();
    refresh();
}

void CartActivityState::removeLine(const QString &code) {
    context().config.sale.removeLine(code);
    refresh();
}

void CartActivityState::addProductDiscount(const QString &code) {
    SaleInProgress &sale = context().config.sale;
    if (!sale.cart().contains(code) || !discountEditable())
        return;
    // The code is captured by copy, since the caller's string may be gone when the answer comes.
    // The sale can be captured by reference: it belongs to the shared config, which outlives the
    // screens.
    open<ScreenId::AddProductDiscount>({sale.lastDiscountEntry(), code},
                                       [&sale, code](const DiscountAnswer &answer) {
                                           if (answer.removed)
                                               sale.removeLineDiscount(code);
                                           else
                                               sale.setLineDiscount(code, answer.entry);
                                       });
}

void CartActivityState::addDiscount() {
    SaleInProgress &sale = context().config.sale;
    if (!discountEditable())
        return;
    // Deleting on the entry screen ends in the same sale.clearDiscount() as the clear icon in the
    // cart.
    open<ScreenId::AddDiscount>({sale.lastDiscountEntry(), QString()}, [&sale](const DiscountAnswer &answer) {
        if (answer.removed)
            sale.clearDiscount();
        else
            sale.setCheckDiscount(answer.entry);
    });
}

void CartActivityState::clearDiscount() {
    context().config.sale.clearDiscount();
    refresh();
}

void CartActivityState::addCustomer() {
    SaleInProgress &sale = context().config.sale;
    // The customer is applied inside open(), so the redraw after it shows both the name and any
    // change in the sums.
    open<ScreenId::Customers>({.choose = true},
                              [&sale](const Customer &customer) { sale.applyCustomer(customer); });
}

void CartActivityState::clearCustomer() {
    context().config.sale.clearCustomer();
    refresh();
}

bool CartActivityState::everyLineHasAPrice() {
    const QStringList unpriced = context().config.sale.unpricedLines();
    if (unpriced.isEmpty())
        return true;
    oneButtonDialog(context().dialogs, this, QStringLiteral("Товари без ціни"),
                    QStringLiteral("Чек не можна оплатити: у ньому є товари без ціни (%1). Вкажіть їм ціну в "
                                   "каталозі або видаліть їх із чека.")
                        .arg(productNames(context().config.catalogue, unpriced).join(QStringLiteral(", "))));
    return false;
}

void CartActivityState::pay() {
    // The price check comes first, so goods without a price get their message even when the sum is
    // 0. The negated comparison also stops a sum that is not a number.
    if (!everyLineHasAPrice() || !(context().config.sale.cartSumWithDiscount() > 0))
        return;
    // The map is built only after both checks. No function is passed: whatever payment did to the
    // sale is picked up by the redraw in open().
    open<ScreenId::Payment>({saleMap()});
}

} // namespace tovira
