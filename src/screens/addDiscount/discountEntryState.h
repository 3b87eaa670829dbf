#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// The figure field and the percent toggle that both discount screens share. They compute nothing:
// they hand back what was typed, exactly as typed, and the cart turns it into discounts.
// "Застосувати" answers with the kind and the figure, or with percent and "0" for an empty field;
// the delete icon answers `removed`; the back arrow answers nothing.
class DiscountEntryState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(bool percent READ percent NOTIFY changed)
    Q_PROPERTY(QString figure READ figure WRITE setFigure NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
public:
    bool percent() const { return m_percent; }
    QString figure() const { return m_figure; }
    void setFigure(const QString &figure);
    // The field's hint for the kind shown: "0 %" or "0.00".
    QString hint() const;

    // A tap on the toggle: percent becomes amount and back.
    Q_INVOKABLE void togglePercent();
    // "Застосувати".
    Q_INVOKABLE void apply();
    // The title bar's delete icon.
    Q_INVOKABLE void remove();

protected:
    DiscountEntryState(AppContext &context, const DiscountArgs &args, QObject *parent);

private:
    // Closes the screen once with `answer`.
    void closeWith(const DiscountAnswer &answer);

    bool m_percent;
    QString m_figure;
};

} // namespace tovira
