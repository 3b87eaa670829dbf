#pragma once
#include <QString>

namespace tovira {

// Carves the texts of one decoding out of shared blocks instead of giving each its own
// allocation. A cache of 100,000 goods holds some half a million texts; an allocation of their own
// would cost each a header, malloc's bookkeeping and rounding (some 40 bytes) and the decoder a
// call to malloc.
//
// Every text is an ordinary QString that holds a reference to its block, as a QString holds one
// to its own buffer: a block lives exactly as long as the last text carved from it, wherever that
// text has gone, and changing a text copies it out first, as with any shared QString. So a text
// that outlives its catalogue (a code in the cart) keeps its block of 16 KB alive with it. Each
// text is followed by a '\0', as QString's own are.
//
// A decoding runs on one thread, and until its result is handed over (through a QFuture, which
// publishes it) no other thread can reach its blocks. The references its texts take are therefore
// counted with plain additions (localCopy) instead of the locked ones a QString copy makes: a
// large catalogue takes some two million of them.
class TextArena {
public:
    // A text of at most `maxUnits` UTF-16 units, written by `fill(char16_t *out)`, which gives the
    // number of units written.
    template <typename Fill> QString make(qsizetype maxUnits, Fill fill) {
        if (maxUnits > largestCarved) {
            QString text(maxUnits, Qt::Uninitialized);
            text.resize(fill(reinterpret_cast<char16_t *>(text.data())));
            text.squeeze();
            return text;
        }
        if (maxUnits + 1 > m_end - m_free)
            startBlock();
        const qsizetype units = fill(m_free);
        return carve(units);
    }

    // A copy of `text` (carved here or not), for the decoding's own thread only; see above.
    static QString localCopy(const QString &text) {
        QString::DataPointer &source = const_cast<QString &>(text).data_ptr();
        QArrayData *header = source.d_ptr();
        if (!header)
            return text;
        header->ref_.storeRelaxed(header->ref_.loadRelaxed() + 1);
        return QString(QString::DataPointer(source.d_ptr(), source.data(), source.size));
    }

private:
    static constexpr qsizetype blockUnits = 8192;
    static constexpr qsizetype largestCarved = 1024;

    void startBlock();
    QString carve(qsizetype units);

    QString::DataPointer m_block; // the arena's own reference to the current block
    char16_t *m_free = nullptr;
    char16_t *m_end = nullptr;
};

} // namespace tovira
