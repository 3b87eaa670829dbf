#pragma once
#include "platform/printer/jobPrinter.h"
#include "platform/printer/printerLinks.h"
#include "platform/printer/printerProfiles.h"

#include <memory>

namespace tovira {

// Turns the receipt operations into ESC/POS for the profile's printer and sends each job over `link`.
// A job resets the printer once, at its start (ESC @ and the profile's ESC t); after a text only the
// modes that are not at their defaults are set back, because a reset per line makes some printers
// drop what they hold and costs every line a code page selection.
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
    Rendered renderDrawerKick(DrawerPin pin) override;
    QByteArray jobStart() const override;
    void jobClosed() override;
    QCoro::Task<PrintResult> deliver(QByteArray job) override;

private:
    QByteArray encodeLines(const QStringList &lines) const;
    // Alignment left and bold off, as the reset at the start of a job left them.
    QByteArray defaultModes();

    PrinterProfile m_profile;
    std::unique_ptr<PrinterLink> m_link;
    // The modes in force in the job being rendered.
    PrintAlignment m_alignment = PrintAlignment::Left;
    bool m_bold = false;
};

} // namespace tovira
