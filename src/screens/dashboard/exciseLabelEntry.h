#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tovira {

class SaleInProgress;

// The excise label dialog of one tapped unit: the label read by the scanner into its one field.
// A scanner types through the active keyboard layout, so every change of the field is put back
// into Latin letters before it is kept. Submitting keeps a non-empty label under the product's
// code; either way the dialog is then over. In a refund of goods sold with labels the dialog chooses
// which units go back: the check's labels left for the product are listed to tick, and a scanned label
// must be one of them (the dialog stays open, saying why, when it is not).
class ExciseLabelEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dashboard for each excise product tapped")
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)
    Q_PROPERTY(QVariantList choices READ choices NOTIFY choicesChanged)
    Q_PROPERTY(QString choiceHint READ choiceHint CONSTANT)
public:
    ExciseLabelEntry(SaleInProgress &sale, const QString &code, QObject *parent = nullptr);

    QString code() const { return m_code; }
    QString text() const { return m_text; }
    bool isOver() const { return m_over; }
    // Why the last label scanned was not taken; "" once one is.
    QString refusal() const { return m_refusal; }
    // In a refund by label: every label that can go back, as {"label", "chosen"}; otherwise none.
    QVariantList choices() const;
    QString choiceHint() const;

    // The field's whole text after a change, as typed; the entry keeps it in Latin letters.
    Q_INVOKABLE void setText(const QString &typed);
    // Enter in the field or "OK": stores a non-empty label and ends the dialog.
    Q_INVOKABLE void submit();
    // A tap outside the dialog: ends it without a label.
    Q_INVOKABLE void dismiss();
    // A refund: a ticked label goes back with its unit, an unticked one stays with the customer.
    Q_INVOKABLE void toggle(const QString &label);

signals:
    void textChanged();
    void refusalChanged();
    void choicesChanged();
    // The dialog is over, with or without a label; emitted once.
    void finished();

private:
    void finish();
    void setRefusal(const QString &refusal);

    SaleInProgress &m_sale;
    const QString m_code;
    QString m_text;
    QString m_refusal;
    bool m_over = false;
};

// The excise label dialogs owed for the units tapped, one open at a time in the order tapped: the open
// one first, then those still to come. Each is a child of the queue until it is over.
class ExciseLabelQueue : public QObject {
    Q_OBJECT
public:
    ExciseLabelQueue(SaleInProgress &sale, QObject *parent);

    // The open dialog, or none.
    ExciseLabelEntry *current() const { return m_entries.isEmpty() ? nullptr : m_entries.first(); }
    // A dialog for one unit of `code`, after any dialog still open.
    void ask(const QString &code);

signals:
    // Another dialog is open, or none is.
    void currentChanged();

private:
    void finished(ExciseLabelEntry *entry);

    SaleInProgress &m_sale;
    QList<ExciseLabelEntry *> m_entries;
};

} // namespace tovira
