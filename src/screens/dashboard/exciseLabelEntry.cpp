#include "exciseLabelEntry.h"
#include "config.h"
#include "keyboardLayout.h"

namespace tovira {

ExciseLabelEntry::ExciseLabelEntry(Config &config, const QString &code, QObject *parent)
    : QObject(parent)
    , m_config(config)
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
        m_config.exciseLabels[m_code].append(m_text);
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
