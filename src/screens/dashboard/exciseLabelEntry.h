#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

class SaleInProgress;

// The excise label dialog of one tapped unit: the label read by the scanner into its one field.
// A scanner types through the active keyboard layout, so every change of the field is put back
// into Latin letters before it is kept. Submitting keeps a non-empty label under the product's
// code; either way the dialog is then over.
class ExciseLabelEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dashboard for each excise product tapped")
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    ExciseLabelEntry(SaleInProgress &sale, const QString &code, QObject *parent = nullptr);

    QString code() const { return m_code; }
    QString text() const { return m_text; }
    bool isOver() const { return m_over; }

    // The field's whole text after a change, as typed; the entry keeps it in Latin letters.
    Q_INVOKABLE void setText(const QString &typed);
    // Enter in the field or "OK": stores a non-empty label and ends the dialog.
    Q_INVOKABLE void submit();
    // A tap outside the dialog: ends it without a label.
    Q_INVOKABLE void dismiss();

signals:
    void textChanged();
    // The dialog is over, with or without a label; emitted once.
    void finished();

private:
    void finish();

    SaleInProgress &m_sale;
    const QString m_code;
    QString m_text;
    bool m_over = false;
};

} // namespace tovira
