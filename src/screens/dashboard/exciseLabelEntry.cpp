#include "dashboard/exciseLabelEntry.h"
#include "config/saleInProgress.h"
#include "utils/keyboardLayout.h"

namespace tovira {

ExciseLabelEntry::ExciseLabelEntry(SaleInProgress &sale, const QString &code, QObject *parent)
    : QObject(parent)
    , m_sale(sale)
    , m_code(code) {}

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
    if (!m_text.isEmpty())
        m_sale.addExciseLabel(m_code, m_text);
    finish();
}

void ExciseLabelEntry::dismiss() {
    if (!m_over)
        finish();
}

void ExciseLabelEntry::finish() {
    m_over = true;
    emit finished();
}

} // namespace tovira
