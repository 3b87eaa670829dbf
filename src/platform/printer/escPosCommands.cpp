/*
 * Builds printer commands as byte arrays and keeps no state: what a command needs comes from its
 * arguments or the printer profile. Nothing is sent from here; the caller joins the arrays in the
 * order the printer must see them. Numbers wider than a byte go out low byte first.
 */
#include "platform/printer/escPosCommands.h"

#include <algorithm>

namespace tovira::escpos {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;

// QR function codes of GS ( k with cn = 49.
constexpr char kQrModel = 0x41;
constexpr char kQrModuleSize = 0x43;
constexpr char kQrErrorCorrection = 0x45;
constexpr char kQrStore = 0x50;
constexpr char kQrPrint = 0x51;
constexpr char kQrModel2 = 0x32;
constexpr char kQrLevelM = 0x31;

// Paper end bits of the roll sensor status.
constexpr uchar kPaperEndBits = 0x60;

// The length is passed explicitly because commands contain zero bytes, which would end a C string
// early.
QByteArray bytes(std::initializer_list<char> values) {
    return QByteArray(values.begin(), qsizetype(values.size()));
}

char lowByte(int value) {
    return char(value & 0xFF);
}
char highByte(int value) {
    return char((value >> 8) & 0xFF);
}

// GS ( k pL pH 49 fn parameters...
QByteArray qrFunction(char function, const QByteArray &parameters) {
    // The length also counts the '1' and the function byte: one parameter byte gives 3, sent as 3,
    // 0. A 300-byte QR payload has 301 parameter bytes, so 303 is sent as 0x2F, 0x01.
    const int length = int(parameters.size()) + 2;
    return bytes({GS, '(', 'k', lowByte(length), highByte(length), '1', function}) + parameters;
}

} // namespace

QByteArray selectCodePage(const PrinterProfile &profile) {
    return bytes({ESC, 't', char(profile.codePageNumber)});
}

QByteArray initialise(const PrinterProfile &profile) {
    return bytes({ESC, '@'}) + selectCodePage(profile);
}

QByteArray drawerKick(DrawerPin pin, const PrinterProfile &profile) {
    // Halves round up before the clamp: 51 ms gives 26 steps (52 ms), 0 ms gives 1 step and 600 ms
    // is held at 255 steps (510 ms).
    const auto steps = [](int ms) { return char(std::clamp((ms + 1) / 2, 1, 255)); };
    return bytes({ESC, 'p', char(pin == DrawerPin::Pin5 ? 1 : 0), steps(profile.drawerOnMs),
                  steps(profile.drawerOffMs)});
}

QByteArray alignment(PrintAlignment alignment) {
    const char n = alignment == PrintAlignment::Centre ? 1 : alignment == PrintAlignment::Right ? 2 : 0;
    return bytes({ESC, 'a', n});
}

QByteArray bold(bool on) {
    return bytes({ESC, 'E', char(on ? 1 : 0)});
}

QByteArray feedLines(int lines) {
    // The count is cut to one byte, so 256 would be sent as 0; `lineWrap` refuses such counts
    // beforehand.
    return bytes({ESC, 'd', char(lines)});
}

QByteArray cut() {
    return bytes({GS, 'V', 'B', 0});
}

QByteArray qrCode(const QByteArray &payload) {
    // Order matters: the settings and the data must be in the printer before the print function
    // uses them.
    return qrFunction(kQrModel, bytes({kQrModel2, 0})) +
           qrFunction(kQrModuleSize, bytes({char(kQrModuleDots)})) +
           qrFunction(kQrErrorCorrection, bytes({kQrLevelM})) +
           qrFunction(kQrStore, QByteArray(1, '0') + payload) + qrFunction(kQrPrint, QByteArray(1, '0'));
}

QByteArray rasterImage(const MonoImage &image) {
    const int widthBytes = image.bytesPerRow();
    // The width is given in bytes but the height in dots; from the two the printer knows how many
    // data bytes follow.
    return bytes({GS, 'v', '0', 0, lowByte(widthBytes), highByte(widthBytes), lowByte(image.height),
                  highByte(image.height)}) +
           image.rows;
}

QByteArray paperStatusRequest() {
    return bytes({DLE, EOT, 4});
}

bool paperEnded(char status) {
    // Either bit is enough: 0x12 gives false, 0x32 and 0x72 give true.
    return (uchar(status) & kPaperEndBits) != 0;
}

} // namespace tovira::escpos
