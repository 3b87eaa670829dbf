/*
 * Holds a typed figure and a percent flag, both seeded from the entry passed in, until apply() or
 * remove() packs them into a DiscountAnswer. Both end in closeWith(), which wraps the answer in a
 * QVariant for the base class's close().
 */
#include "addDiscount/discountEntryState.h"
#include "platform/navigator.h"

#include <utility>

namespace tovira {

DiscountEntryState::DiscountEntryState(AppContext &context, const DiscountArgs &args, QObject *parent)
    : ScreenState(context, parent)
    , m_percent(args.entry.percent)
    , m_figure(args.entry.figure) {}

void DiscountEntryState::setFigure(const QString &figure) {
    // An unchanged figure emits nothing, so a field bound both ways does not loop.
    if (figure == m_figure)
        return;
    m_figure = figure;
    emit changed();
}

QString DiscountEntryState::hint() const {
    return m_percent ? QStringLiteral("0 %") : QStringLiteral("0.00");
}

void DiscountEntryState::togglePercent() {
    // The figure is not converted: 5 percent becomes an amount of 5.
    m_percent = !m_percent;
    emit changed();
}

void DiscountEntryState::apply() {
    // An empty field means no discount, whatever the toggle shows.
    closeWith({.entry = m_figure.isEmpty() ? DiscountEntry{true, QStringLiteral("0")}
                                           : DiscountEntry{m_percent, m_figure},
               .removed = false});
}

void DiscountEntryState::remove() {
    setFigure(QString());
    closeWith({.entry = {}, .removed = true});
}

void DiscountEntryState::closeWith(const DiscountAnswer &answer) {
    close(QVariant::fromValue(answer));
}

} // namespace tovira
