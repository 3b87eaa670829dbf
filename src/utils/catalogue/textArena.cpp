#include "textArena.h"

namespace tovira {

void TextArena::startBlock() {
    m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(blockUnits));
    m_free = m_block.data();
    m_end = m_free + blockUnits;
}

QString TextArena::carve(qsizetype units) {
    if (units == 0)
        return QString();
    m_free[units] = u'\0';
    QString::DataPointer text = m_block; // one more reference to the block
    text.ptr = m_free;
    text.size = units;
    m_free += units + 1;
    return QString(std::move(text));
}

} // namespace tovira
