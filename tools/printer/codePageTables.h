#pragma once
#include <QMap>
#include <QString>

namespace tovira::printersim {

// The characters of bytes 0x80..0xFF in one code page, 128 of them.
using UpperHalf = const char16_t *;

// What a printer family prints for the n of ESC t n; a number it lacks is not in the map.
struct PrinterModel {
    QString name;
    int columns = 48;
    QMap<int, UpperHalf> pages;
};

// The models the simulator plays, by the names the till's printer profiles use.
QMap<QString, PrinterModel> printerModels();

} // namespace tovira::printersim
