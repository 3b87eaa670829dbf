#pragma once
#include "discountEntryState.h"

namespace tovira {

// The discount of one cart line. Answers [product code, percent flag, figure text],
// [product code, true, "0"] for an empty field, or an empty list from the delete icon.
class AddProductDiscountActivityState : public DiscountEntryState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString code READ code CONSTANT)
public:
    AddProductDiscountActivityState(AppContext &context, const QVariantMap &args, QObject *parent = nullptr);

    QString code() const { return m_code; }

    // The args that open the screen for the line `code` with this kind and figure.
    static QVariantMap args(const QString &code, bool percent, const QString &figure);

protected:
    QVariantList answer(bool percent, const QString &figure) const override;

private:
    QString m_code;
};

} // namespace tovira
