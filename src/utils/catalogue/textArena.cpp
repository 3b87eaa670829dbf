/*
 * Cuts many small strings out of one shared allocation, each holding a reference to the block.
 */
#include "catalogue/textArena.h"

namespace tovira {

void TextArena::startBlock() {
    m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(blockUnits));
    m_free = m_block.data();
    m_end = m_free + blockUnits;
}

QString TextArena::carve(qsizetype units) {
    if (units == 0)
        return QString();
    // Needs units + 1 free before m_end: 3 units take 4.
    m_free[units] = u'\0';
    QArrayData *header = m_block.d_ptr();
    header->ref_.storeRelaxed(header->ref_.loadRelaxed() + 1); // one more reference to the block
    QString text(QString::DataPointer(m_block.d_ptr(), m_free, units));
    m_free += units + 1;
    return text;
}

} // namespace tovira
