#pragma once
#include "printer/codePageTables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace tovira::printersim {

// Reads an ESC/POS stream as a printer would and tells what the paper shows, one readable line
// at a time: paper lines framed as " |text|" (a "*" instead of the space when bold type is on the
// line), everything else (QR codes, pictures, the cut, unknown commands) as " >[...]".
class EscPosReader {
public:
    EscPosReader(PrinterModel model, bool paperOut);
    // Takes the bytes that arrived (a command may be split over several calls); the answers to
    // status requests are appended to `replies`.
    QStringList read(const QByteArray &bytes, QByteArray *replies);
    // At the end of the job: what was left unprinted or cut short.
    QStringList finish();

private:
    // Handles the command or character at the front; the bytes it took, 0 while it is incomplete.
    qsizetype step(QByteArrayView bytes, QByteArray *replies);
    qsizetype escape(QByteArrayView bytes);
    qsizetype drawerKick(QByteArrayView bytes);
    qsizetype group(QByteArrayView bytes);
    qsizetype deviceControl(QByteArrayView bytes, QByteArray *replies);
    qsizetype barcode(QByteArrayView bytes);
    qsizetype qrFunction(QByteArrayView bytes);
    qsizetype raster(QByteArrayView bytes);
    void applyQrFunction(uchar function, QByteArrayView parameters);
    void reset();
    void feed(int lines);
    void addCharacter(uchar byte);
    void printLine();
    void note(const QString &what);

    PrinterModel m_model;
    bool m_paperOut;
    QByteArray m_pending;
    QStringList m_out;
    QString m_line;
    bool m_lineBold = false;
    bool m_bold = false;
    int m_alignment = 0;
    int m_page = 0;
    int m_qrModel = 2;
    int m_qrModule = 3;
    char m_qrLevel = 'L';
    QByteArray m_qrData;
};

} // namespace tovira::printersim
