#pragma once
#include "platform/printer/codePages.h"

#include <QList>
#include <QString>
#include <optional>

namespace tovira {

// What the ESC/POS backend needs to know about a printer model; the table is data.
struct PrinterProfile {
    QString name;
    QString description;
    int columns = 48;      // characters a line at font A
    int dotsPerLine = 576; // printable width, for raster images
    CodePage codePage = CodePage::Windows1251;
    int codePageNumber = 0;    // the n of ESC t n selecting `codePage` on this printer family
    bool nativeQr = true;      // understands GS ( k; otherwise QR codes go as raster images
    bool answersStatus = true; // answers DLE EOT over the network, which confirms a job
    // The cash drawer's kick pulse: long enough to pull the drawer's latch, short enough not to
    // overheat its solenoid.
    int drawerOnMs = 50;
    int drawerOffMs = 500;
};

QList<PrinterProfile> printerProfiles();
std::optional<PrinterProfile> findPrinterProfile(const QString &name);

} // namespace tovira
