#pragma once
#include "platform/printer/jobPrinter.h"
#include "platform/printer/printerLinks.h"
#include "platform/printer/printerProfiles.h"

#include <memory>

namespace tovira {

// Turns the receipt operations into ESC/POS for the profile's printer and sends each job over `link`.
class EscPosPrinter final : public JobPrinter {
public:
    EscPosPrinter(PrinterProfile profile, std::unique_ptr<PrinterLink> link);
    const PrinterProfile &profile() const { return m_profile; }
    const PrinterLink &link() const { return *m_link; }

protected:
    Rendered renderInitialise() override;
    Rendered renderAlignment(PrintAlignment alignment) override;
    Rendered renderText(const QString &text) override;
    Rendered renderRow(const QList<PrintColumn> &columns) override;
    Rendered renderQrCode(const QString &payload) override;
    Rendered renderSeparator() override;
    Rendered renderFeed(int lines) override;
    Rendered renderBold(bool on) override;
    Rendered renderCut() override;
    QByteArray jobStart() const override;
    QCoro::Task<PrintResult> deliver(QByteArray job) override;

private:
    QByteArray encodeLines(const QStringList &lines) const;

    PrinterProfile m_profile;
    std::unique_ptr<PrinterLink> m_link;
};

} // namespace tovira
