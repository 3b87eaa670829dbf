/*
 * Collects excise labels for tapped units and hands them to the sale, which decides whether a
 * label is taken. The queue makes an entry for each request and keeps the first one open; when an
 * entry reports finished(), it is removed and the next in line becomes current. Within an entry,
 * submit() either ends the dialog or leaves it open with the refusal.
 */
#include "dashboard/exciseLabelEntry.h"
#include "config/saleInProgress.h"
#include "utils/keyboardLayout.h"

#include <QVariantMap>

namespace tovira {

ExciseLabelEntry::ExciseLabelEntry(SaleInProgress &sale, const QString &code, QObject *parent)
    : QObject(parent)
    , m_sale(sale)
    , m_code(code) {
    // choices() is worked out from the sale at each call, so a change of the sale has to make the
    // view read it again.
    connect(&sale, &SaleInProgress::changed, this, &ExciseLabelEntry::choicesChanged);
}

QVariantList ExciseLabelEntry::choices() const {
    if (!m_sale.isRefund() || !m_sale.refundable().goesBackByLabel(m_code))
        return {};
    const QStringList chosen = m_sale.exciseLabels().value(m_code);
    QVariantList choices;
    // With labels A and B left and A already chosen, the list is A ticked, B unticked.
    for (const QString &label : m_sale.refundable().labelsLeft(m_code))
        choices.append(QVariantMap{{QStringLiteral("label"), label},
                                   {QStringLiteral("chosen"), chosen.contains(label)}});
    return choices;
}

QString ExciseLabelEntry::choiceHint() const {
    return QStringLiteral("Оберіть або відскануйте марки одиниць, що повертаються");
}

void ExciseLabelEntry::toggle(const QString &label) {
    if (m_over)
        return;
    if (m_sale.exciseLabels().value(m_code).contains(label))
        m_sale.removeExciseLabel(m_code, label);
    else
        setRefusal(m_sale.addExciseLabel(m_code, label));
}

void ExciseLabelEntry::setRefusal(const QString &refusal) {
    if (refusal == m_refusal)
        return;
    m_refusal = refusal;
    emit refusalChanged();
}

void ExciseLabelEntry::setText(const QString &typed) {
    const QString latin = translateCyrillicToLatin(typed);
    if (latin == m_text)
        return;
    m_text = latin;
    emit textChanged();
}

void ExciseLabelEntry::submit() {
    if (m_over)
        return;
    if (!m_text.isEmpty()) {
        setRefusal(m_sale.addExciseLabel(m_code, m_text));
        // A refused label keeps the dialog open for another try; an empty text skips this and ends
        // it without a label.
        if (!m_refusal.isEmpty())
            return;
    }
    finish();
}

void ExciseLabelEntry::dismiss() {
    if (!m_over)
        finish();
}

void ExciseLabelEntry::finish() {
    // Set before the signal, so a submit() or dismiss() called from a slot finds the dialog over
    // and does not emit again.
    m_over = true;
    emit finished();
}

ExciseLabelQueue::ExciseLabelQueue(SaleInProgress &sale, QObject *parent)
    : QObject(parent)
    , m_sale(sale) {}

void ExciseLabelQueue::ask(const QString &code) {
    auto *entry = new ExciseLabelEntry(m_sale, code, this);
    connect(entry, &ExciseLabelEntry::finished, this, [this, entry] { finished(entry); });
    m_entries.append(entry);
    // Later entries wait silently: with two units tapped, the second is announced when the first
    // finishes.
    if (m_entries.size() == 1)
        emit currentChanged();
}

void ExciseLabelQueue::finished(ExciseLabelEntry *entry) {
    const bool wasOpen = current() == entry;
    m_entries.removeOne(entry);
    // The entry is still inside its own finished() signal here, so it must not be deleted at once.
    entry->deleteLater();
    if (wasOpen)
        emit currentChanged();
}

} // namespace tovira
