// The refund rules of the sale in progress: a refund holds goods of the refunded check only, at their
// sold prices and discounts, and never more of a line than the check still allows.
#include "config/catalogueCache.h"
#include "config/saleInProgress.h"
#include "text/numberText.h"

#include <cmath>

namespace tovira {

namespace {

QString notOnCheckText(const QString &name) {
    return QStringLiteral("Товару «%1» немає в чеку, за яким оформлюється повернення").arg(name);
}

QString allReturnedText(const QString &name) {
    return QStringLiteral("Товар «%1» за цим чеком уже повернуто повністю").arg(name);
}

// The text takes the quantity first, hence arg(left, name). One call fills both markers, so a "%2"
// in either value is not replaced.
QString limitText(const QString &name, const QString &left) {
    return QStringLiteral("За чеком можна повернути не більше %1 товару «%2»").arg(left, name);
}

QString allInRefundText(const QString &name, const QString &left) {
    return limitText(name, left) + QStringLiteral(": стільки вже є в чеку повернення");
}

QString chooseLabelsText(const QString &name) {
    return QStringLiteral("Товар «%1» повертається за акцизними марками: оберіть марки одиниць, що "
                          "повертаються")
        .arg(name);
}

QString foreignLabelText(const QString &label, const QString &name) {
    return QStringLiteral("Марка «%1» не належить товару «%2» з цього чека або вже повернута")
        .arg(label, name);
}

} // namespace

// Empty outside a refund. A check whose fiscal is empty is named by "#" and its guid.
QString SaleInProgress::refundBanner() const {
    if (!m_refund)
        return QString();
    const QString check =
        m_refund->fiscal.isEmpty() ? u'#' + m_refund->guid : QStringLiteral("ФН") + m_refund->fiscal;
    return QStringLiteral("Повернення за чеком %1: додати можна лише товари цього чека, за цінами продажу")
        .arg(check);
}

// Replaces the sale in progress with a refund of `check`: the old lines, labels, customer and
// discounts go first, then the cart is refilled with what can still go back.
void SaleInProgress::startRefund(const RefundOf &check, RefundableCheck goods) {
    m_cart.clear();
    m_exciseLabels.clear();
    m_customer.reset();
    dropDiscounts();
    m_refund = check;
    m_refundable = std::move(goods);
    for (const QString &code : m_refundable.codes()) {
        const QString left = m_refundable.quantityLeft(code);
        if (m_refundable.goesBackByLabel(code)) {
            // Whole units only: 2000 thousandths left take the first two labels. The line's
            // quantity is the number of labels found, and a line with none is not added.
            const QStringList labels = m_refundable.labelsLeft(code).mid(0, quantityThousandths(left) / 1000);
            if (!labels.isEmpty()) {
                m_exciseLabels.insert(code, labels);
                m_cart.insert(code, QString::number(labels.size()));
            }
        } else if (quantityThousandths(left) > 0) {
            m_cart.insert(code, left);
        }
    }
    rebalanceDiscounts();
    emit changed();
}

// Refunds the cart itself. Its lines and sums must be recorded before the other overload empties
// the cart and drops the discounts. Goods missing from the catalogue fall out of the refund.
void SaleInProgress::startRefund(const RefundOf &check) {
    RefundableCheck goods;
    for (const auto &[code, quantity] : m_cart) {
        const Product *product = m_catalogue.product(code);
        if (!product)
            continue;
        // The cents are rounded, not cut: 19.99 * 100 is just under 1999 as a double, and a plain
        // cast would give 1998.
        goods.add(code, {.price = product->priceRetailUAH,
                         .soldQuantity = quantityThousandths(quantity),
                         .soldCents = std::llround(num::centRound(productSum(code)) * 100),
                         .weighed = product->is_weight == u"1",
                         .labelsLeft = m_exciseLabels.value(code)});
    }
    // The other overload resets the customer, so a copy carries it over.
    const std::optional<Customer> customer = m_customer;
    startRefund(check, std::move(goods));
    m_customer = customer;
}

// Refusals and the label case return with the cart unchanged and without changed(). Weighed goods
// with nothing left are refused before a weight is asked for.
AddedProduct SaleInProgress::addRefundUnit(const Product &product) {
    const QString &code = product.code;
    AddedProduct added;
    if (!m_refundable.contains(code)) {
        added.refusal = notOnCheckText(product.name);
        return added;
    }
    const QString left = m_refundable.quantityLeft(code);
    const qint64 leftThousandths = quantityThousandths(left);
    // One unit is 1000 thousandths. With 2000 left and 1000 in the cart another unit fits; the one
    // after would make 3000 and is refused.
    const qint64 inCart = quantityThousandths(m_cart.value(code));
    if (leftThousandths == 0) {
        added.refusal = allReturnedText(product.name);
        return added;
    }
    if (product.is_weight == u"1") {
        // The weight going back is asked for next and held to what is left.
        added.needsWeight = true;
        m_cart.insert(code, QStringLiteral("0"));
    } else if (inCart + 1000 > leftThousandths) {
        added.refusal = allInRefundText(product.name, left);
        return added;
    } else if (m_refundable.goesBackByLabel(code)) {
        // The unit counts once its label is chosen.
        added.needsExciseLabel = true;
        return added;
    } else {
        m_cart.insert(code, quantityText(inCart + 1000, false));
    }
    rebalanceDiscounts();
    emit changed();
    return added;
}

// Does not write the cart, but cuts the chosen labels to fit. Outside a refund, or for goods not
// on the check, `capped` stays untouched; otherwise it gets the reason, empty when nothing was
// reduced.
QString SaleInProgress::withinRefund(const QString &code, const QString &quantity, QString *capped) {
    if (!m_refund || !m_refundable.contains(code))
        return quantity;
    QString allowed = m_refundable.capped(code, quantity);
    QString reason = allowed == quantity ? QString() : limitText(productName(code), allowed);
    if (m_refundable.goesBackByLabel(code)) {
        // Units go back by their labels: fewer units keep the labels chosen first.
        QStringList &labels = m_exciseLabels[code];
        // With 3 labels chosen and 2 units allowed, the first two stay. With 1 chosen and 3
        // allowed, the quantity becomes 1 and the reason asks for labels.
        const qint64 units = quantityThousandths(allowed) / 1000;
        if (units < labels.size()) {
            labels = labels.mid(0, units);
        } else if (units > labels.size()) {
            allowed = QString::number(labels.size());
            reason = chooseLabelsText(productName(code));
        }
    }
    if (capped)
        *capped = reason;
    return allowed;
}

// Returns the refusal, or "" on success. Choosing a label twice adds nothing; the quantity is set
// from the label count, so the two stay in step.
QString SaleInProgress::chooseReturnedLabel(const QString &code, const QString &label) {
    if (!m_refundable.labelsLeft(code).contains(label))
        return foreignLabelText(label, productName(code));
    QStringList &chosen = m_exciseLabels[code];
    if (!chosen.contains(label)) {
        // The new label is counted in: with 2 chosen, the check must allow 3.
        if (m_refundable.exceeds(code, QString::number(chosen.size() + 1)))
            return allInRefundText(productName(code), m_refundable.quantityLeft(code));
        chosen.append(label);
    }
    m_cart.insert(code, QString::number(chosen.size()));
    rebalanceDiscounts();
    emit changed();
    return QString();
}

// Without a refund or a matching chosen label nothing changes and no signal goes out. Taking the
// last label gives up the line instead of leaving it at 0.
void SaleInProgress::removeExciseLabel(const QString &code, const QString &label) {
    QStringList *chosen = m_exciseLabels.find(code);
    if (!m_refund || !chosen || !chosen->removeOne(label))
        return;
    if (chosen->isEmpty()) {
        forgetLine(code);
        discountTotal();
    } else {
        m_cart.insert(code, QString::number(chosen->size()));
        rebalanceDiscounts();
    }
    emit changed();
}

} // namespace tovira
