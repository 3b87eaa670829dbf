#pragma once
#include "config/orderedMap.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tovira {

// One product of a check being refunded: what the check sold of it and what earlier refunds of the
// check took back. Money in cents and quantities in thousandths, so that the refunds of a check add up
// exactly to what it took.
struct RefundableLine {
    QString price;               // the sold unit price, as the check has it
    qint64 soldQuantity = 0;     // thousandths
    qint64 soldCents = 0;        // what was paid for the sold quantity, after its discount
    qint64 returnedQuantity = 0; // by earlier refunds
    qint64 returnedCents = 0;    // paid back by earlier refunds
    bool weighed = false;        // quantities with three decimals; piece goods in whole pieces
    QStringList labelsLeft;      // the sold excise labels no earlier refund took back
};

// What of a check can still go back, product by product, in the check's order. A refund takes the
// sold price and its share of the sold discount; the refund that takes the last of a line takes the
// money that is left of it, so repeated partial refunds never pay back more than the line took.
class RefundableCheck {
public:
    void add(const QString &code, const RefundableLine &line) { m_lines.insert(code, line); }

    bool isEmpty() const { return m_lines.isEmpty(); }
    bool contains(const QString &code) const { return m_lines.contains(code); }
    QStringList codes() const { return m_lines.keys(); }

    // The sold unit price of `code` ("" for a product not on the check).
    QString price(const QString &code) const;
    // What can still go back, as a cart quantity ("2", "0.150"); "0" when nothing is left.
    QString quantityLeft(const QString &code) const;
    // `quantity`, or what is left when it asks for more.
    QString capped(const QString &code, const QString &quantity) const;
    // Whether `quantity` asks for more than is left.
    bool exceeds(const QString &code, const QString &quantity) const;
    // The labels of the units that can still go back.
    QStringList labelsLeft(const QString &code) const;
    // A piece line sold with excise labels goes back label by label: its quantity is the labels chosen.
    bool goesBackByLabel(const QString &code) const;
    // The discount of a refund of `quantity` of `code`, in money: the sold discount in proportion,
    // rounded to the cent; for all that is left, the rest of the line's money; never so little that
    // the refund pays back more than is left.
    double discountFor(const QString &code, const QString &quantity) const;

private:
    qint64 thousandthsLeft(const RefundableLine &line) const;

    OrderedMap<QString, RefundableLine> m_lines;
};

// A cart quantity in thousandths, rounded; 0 for text that is not a number or is below 0.
qint64 quantityThousandths(const QString &quantity);
// A price in cents times a quantity in thousandths, in cents, an exact half away from zero: the sum
// of a check line as the back office counts it.
qint64 lineCents(qint64 priceCents, qint64 thousandths);
// Thousandths as a cart quantity: three decimals for weighed goods, whole pieces otherwise.
QString quantityText(qint64 thousandths, bool weighed);

} // namespace tovira
