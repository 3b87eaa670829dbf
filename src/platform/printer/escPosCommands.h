#pragma once
#include "platform/printer/printerProfiles.h"
#include "platform/printer/qrRaster.h"
#include "platform/receiptPrinter.h"

#include <QByteArray>

// The ESC/POS byte sequences the backend sends.
namespace tovira::escpos {

// ESC @ resets the code page too, so the profile's ESC t always follows it.
QByteArray initialise(const PrinterProfile &profile);
// ESC p m t1 t2: a pulse on the drawer pin, on for t1 x 2 ms and off for t2 x 2 ms (the profile's
// times, rounded to the printer's 2 ms steps and kept within 1..255 steps).
QByteArray drawerKick(DrawerPin pin, const PrinterProfile &profile);
QByteArray selectCodePage(const PrinterProfile &profile);
QByteArray alignment(PrintAlignment alignment);
QByteArray bold(bool on);
// ESC d n: prints what is buffered and feeds n lines (0..255).
QByteArray feedLines(int lines);
// GS V B 0: feeds the paper up to the cutter, then cuts.
QByteArray cut();
// GS ( k: model 2, module size 5, error correction M, store `payload`, print it.
QByteArray qrCode(const QByteArray &payload);
// GS v 0: a raster image at normal density.
QByteArray rasterImage(const MonoImage &image);
// DLE EOT 4: asks for the paper roll sensor; the printer answers one byte.
QByteArray paperStatusRequest();
bool paperEnded(char status);

inline constexpr int kQrModuleDots = 5;

} // namespace tovira::escpos
