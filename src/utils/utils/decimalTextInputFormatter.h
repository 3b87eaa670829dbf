#pragma once
#include <QString>
#include <QValidator>
#include <optional>

namespace tovira {

// A field's text with the cursor position.
struct TextEdit {
    QString text;
    int cursor = 0;
    friend bool operator==(const TextEdit &, const TextEdit &) = default;
};

// The one filter of every money field (a price, a cash amount): nothing when the edit is refused,
// otherwise the text and cursor to show. A comma is read as a point; a lone point becomes "0." with
// the cursor after it; an edit is refused when it leaves anything but digits and one point, or more than
// `decimals` characters after the point.
std::optional<TextEdit> filterDecimalEdit(const TextEdit &edited, int decimals);

// What the field shows after an edit from `before` to `after`: `before` itself when the edit is refused.
TextEdit applyDecimalEdit(const TextEdit &before, const TextEdit &after, int decimals);
// The same for a field's text alone, as a screen state is handed it.
QString applyDecimalEdit(const QString &before, const QString &after, int decimals);

// The same rule as a validator for a text field: a refused edit is Invalid, which makes the field undo it
// and keep its old text and cursor.
class DecimalTextInputFormatter : public QValidator {
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals NOTIFY decimalsChanged)
public:
    explicit DecimalTextInputFormatter(QObject *parent = nullptr);

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    State validate(QString &input, int &pos) const override;

signals:
    void decimalsChanged();

private:
    int m_decimals = 2;
};

} // namespace tovira
