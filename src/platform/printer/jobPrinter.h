#pragma once
#include "platform/receiptPrinter.h"

#include <QByteArray>
#include <optional>

namespace tovira {

// What one operation adds to a job, or why it cannot.
struct Rendered {
    QByteArray bytes;
    QString failure;
    static Rendered failed(QString reason) { return {QByteArray(), std::move(reason)}; }
};

// The transaction rules every backend shares: inside a transaction the operations gather in
// the job and go out together at its end; outside one each operation goes out at once.
class JobPrinter : public ReceiptPrinter {
public:
    QCoro::Task<PrintResult> initialise() override;
    QCoro::Task<PrintResult> beginTransaction() override;
    QCoro::Task<PrintResult> endTransaction() override;
    QCoro::Task<PrintResult> setAlignment(PrintAlignment alignment) override;
    QCoro::Task<PrintResult> printText(QString text) override;
    QCoro::Task<PrintResult> printRow(QList<PrintColumn> columns) override;
    QCoro::Task<PrintResult> printQrCode(QString payload) override;
    QCoro::Task<PrintResult> separatorLine() override;
    QCoro::Task<PrintResult> lineWrap(int lines) override;
    QCoro::Task<PrintResult> boldOn() override;
    QCoro::Task<PrintResult> boldOff() override;
    QCoro::Task<PrintResult> cut() override;
    QCoro::Task<PrintResult> openDrawer(DrawerPin pin) override;

protected:
    virtual Rendered renderInitialise() = 0;
    virtual Rendered renderAlignment(PrintAlignment alignment) = 0;
    virtual Rendered renderText(const QString &text) = 0;
    virtual Rendered renderRow(const QList<PrintColumn> &columns) = 0;
    virtual Rendered renderQrCode(const QString &payload) = 0;
    virtual Rendered renderSeparator() = 0;
    virtual Rendered renderFeed(int lines) = 0;
    virtual Rendered renderBold(bool on) = 0;
    virtual Rendered renderCut() = 0;
    virtual Rendered renderDrawerKick(DrawerPin pin) = 0;
    // What every job sent to the printer starts with.
    virtual QByteArray jobStart() const { return QByteArray(); }
    // A job went out or was dropped: the next one starts from what `jobStart` leaves the printer in.
    virtual void jobClosed() {}
    virtual QCoro::Task<PrintResult> deliver(QByteArray job) = 0;

private:
    QCoro::Task<PrintResult> issue(Rendered rendered);
    QCoro::Task<PrintResult> deliverJob(QByteArray body);
    std::optional<QByteArray> m_job;
};

} // namespace tovira
