/*
 * Supplies the printer models, each pairing a line width in characters with a map from ESC t
 * numbers to tables for bytes 0x80 to 0xFF. Byte b is looked up as table[b - 0x80], so 0x80 gives
 * Ç in kPc437. The maps hold plain pointers to static arrays, so a model can be copied freely and
 * outlive the call that built it.
 */
#include "printer/codePageTables.h"

namespace tovira::printersim {

namespace {

constexpr char16_t kPc437[] = u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                              u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                              u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                              u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

constexpr char16_t kPc866[] = u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                              u"абвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                              u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                              u"рстуфхцчшщъыьэюяЁёЄєЇїЎў°∙·√№¤■\u00A0";

// Differs from kPc866 at 0xF2 to 0xF9: byte 0xF2, for example, is Ґ here and Є there.
constexpr char16_t kPc1125[] = u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                               u"абвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                               u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                               u"рстуфхцчшщъыьэюяЁёҐґЄєІіЇї·√№¤■\u00A0";

constexpr char16_t kWpc1251[] = u"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\uFFFD™љ›њќћџ"
                                u"\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"
                                u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                u"абвгдежзийклмнопрстуфхцчшщъыьэюя";

// 128 characters and the terminating NUL make 129. A character lost or doubled in an edit would
// shift those after it, so the build stops instead.
static_assert(std::size(kPc437) == 129 && std::size(kPc866) == 129 && std::size(kPc1125) == 129 &&
              std::size(kWpc1251) == 129);

QMap<int, UpperHalf> epsonPages() {
    return {{0, kPc437}, {17, kPc866}, {44, kPc1125}, {46, kWpc1251}};
}

// The common POS-58/POS-80 firmware numbers its tables differently from Epson.
QMap<int, UpperHalf> genericPages() {
    return {{0, kPc437}, {17, kPc866}, {73, kWpc1251}};
}

} // namespace

QMap<QString, PrinterModel> printerModels() {
    const QList<PrinterModel> models{
        {QStringLiteral("epson-80"), 48, epsonPages()},
        {QStringLiteral("epson-80-cp1125"), 48, epsonPages()},
        {QStringLiteral("epson-58"), 32, epsonPages()},
        {QStringLiteral("generic-80"), 48, genericPages()},
        {QStringLiteral("generic-58"), 32, genericPages()},
    };
    QMap<QString, PrinterModel> byName;
    for (const PrinterModel &model : models)
        byName.insert(model.name, model);
    return byName;
}

} // namespace tovira::printersim
