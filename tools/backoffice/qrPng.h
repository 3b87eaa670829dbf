#pragma once
#include <QByteArray>

namespace tovira::backoffice {

// Pixels per module and the quiet zone around the code, in modules, of the pictures qrPng draws.
inline constexpr int kQrModulePixels = 4;
inline constexpr int kQrQuietModules = 4;

// A PNG of the QR code of the UTF-8 text (error correction level M), black on white; empty when the
// text does not fit a QR code.
QByteArray qrPng(const QByteArray &utf8);

} // namespace tovira::backoffice
