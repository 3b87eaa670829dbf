/*
 * Holds the table of known printer models and finds one by name. The list is built anew on each
 * call and a match is returned as a copy, so callers share no state. Names are compared exactly,
 * including case, and an unknown name gives an empty optional.
 */
#include "platform/printer/printerProfiles.h"

namespace tovira {

namespace {

// ESC t numbers of the two families: Epson's and the common POS-58/POS-80 firmware.
constexpr int kEpsonCp1125 = 44;
constexpr int kEpsonWindows1251 = 46;
constexpr int kGenericWindows1251 = 73;

// Columns and dots belong together: 576 / 48 and 384 / 32 both give 12 dots a character, so change
// them as a pair.
constexpr int kColumns80mm = 48;
constexpr int kColumns58mm = 32;
constexpr int kDots80mm = 576;
constexpr int kDots58mm = 384;

// Drawer pulses: Epson's recommended 50 ms; the POS-58/POS-80 firmware drives weaker drawers, given 100 ms.
constexpr int kEpsonPulseMs = 50;
constexpr int kGenericPulseMs = 100;
constexpr int kPulseGapMs = 500;

} // namespace

// The entries are filled by position and must follow the field order of PrinterProfile. The two
// bools are nativeQr, then answersStatus; swapping them, or two of the ints, would still compile.
// The names are what the profile setting is matched against.
QList<PrinterProfile> printerProfiles() {
    return {
        {QStringLiteral("epson-80"), QStringLiteral("Epson-compatible 80 mm, Windows-1251"), kColumns80mm,
         kDots80mm, CodePage::Windows1251, kEpsonWindows1251, true, true, kEpsonPulseMs, kPulseGapMs},
        {QStringLiteral("epson-80-cp1125"), QStringLiteral("Epson-compatible 80 mm, CP1125"), kColumns80mm,
         kDots80mm, CodePage::Cp1125, kEpsonCp1125, true, true, kEpsonPulseMs, kPulseGapMs},
        {QStringLiteral("epson-58"), QStringLiteral("Epson-compatible 58 mm, Windows-1251"), kColumns58mm,
         kDots58mm, CodePage::Windows1251, kEpsonWindows1251, true, true, kEpsonPulseMs, kPulseGapMs},
        {QStringLiteral("generic-80"), QStringLiteral("POS-80 firmware, 80 mm, Windows-1251"), kColumns80mm,
         kDots80mm, CodePage::Windows1251, kGenericWindows1251, true, true, kGenericPulseMs, kPulseGapMs},
        {QStringLiteral("generic-58"), QStringLiteral("POS-58 firmware, 58 mm, Windows-1251, no native QR"),
         kColumns58mm, kDots58mm, CodePage::Windows1251, kGenericWindows1251, false, true, kGenericPulseMs,
         kPulseGapMs},
    };
}

std::optional<PrinterProfile> findPrinterProfile(const QString &name) {
    for (const PrinterProfile &profile : printerProfiles()) {
        if (profile.name == name)
            return profile;
    }
    return std::nullopt;
}

} // namespace tovira
