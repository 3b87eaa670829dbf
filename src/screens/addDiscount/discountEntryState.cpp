#include "discountEntryState.h"
#include "navigator.h"

#include <utility>

namespace tovira {

DiscountEntryState::DiscountEntryState(AppContext &context, const QVariantMap &args, QObject *parent)
    : ScreenState(context, parent)
    , m_percent(args.value(discountArgs::percent, true).toBool())
    , m_figure(args.value(discountArgs::figure).toString()) {}

void DiscountEntryState::setFigure(const QString &figure) {
    if (figure == m_figure)
        return;
    m_figure = figure;
    emit changed();
}

QString DiscountEntryState::hint() const {
    return m_percent ? QStringLiteral("0 %") : QStringLiteral("0.00");
}

void DiscountEntryState::togglePercent() {
    m_percent = !m_percent;
    emit changed();
}

QVariantList DiscountEntryState::answer(bool percent, const QString &figure) const {
    return {percent, figure};
}

void DiscountEntryState::apply() {
    // An empty field means no discount, whatever the toggle shows.
    closeWith(m_figure.isEmpty() ? answer(true, QStringLiteral("0")) : answer(m_percent, m_figure));
}

void DiscountEntryState::remove() {
    setFigure(QString());
    closeWith({});
}

void DiscountEntryState::closeWith(const QVariantList &answer) {
    close(QVariant(answer));
}

} // namespace tovira
