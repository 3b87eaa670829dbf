#pragma once
#include "platform/printer/jobPrinter.h"
#include "platform/printer/printerProfiles.h"

namespace tovira {

// Renders the receipt operations as the plain text the paper would show, at the profile's
// width; a QR code is a marked block holding its text. For tests and the screen tour.
class TextPreviewPrinter final : public JobPrinter {
public:
    explicit TextPreviewPrinter(PrinterProfile profile);
    // Everything printed so far (finished jobs and operations outside a job), one paper line a line.
    QString paper() const { return m_paper; }
    void clearPaper() { m_paper.clear(); }
    bool bold() const { return m_bold; }
    // How often the cash drawer was kicked: nothing of it shows on the paper.
    int drawerKicks() const { return m_drawerKicks; }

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
    QCoro::Task<PrintResult> deliver(QByteArray job) override;

private:
    QByteArray alignedLines(const QStringList &lines) const;

    PrinterProfile m_profile;
    PrintAlignment m_alignment = PrintAlignment::Left;
    bool m_bold = false;
    int m_drawerKicks = 0;
    QString m_paper;
};

} // namespace tovira
