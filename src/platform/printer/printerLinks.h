#pragma once
#include "platform/receiptPrinter.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>

namespace tovira {

struct PrinterTimeLimits {
    std::chrono::milliseconds connect{5000};
    // For handing the job over and for the printer's answer to it.
    std::chrono::milliseconds transfer{10000};
};

// Where a finished job goes: the bytes travel as they are.
class PrinterLink {
public:
    virtual ~PrinterLink() = default;
    virtual QCoro::Task<PrintResult> send(QByteArray job) = 0;
    virtual QString describe() const = 0;
};

// A network printer's raw port (usually 9100): one connection a job. With `confirm`, the job
// ends with a paper status request and counts as printed only once the printer has answered it.
class TcpPrinterLink final : public PrinterLink {
public:
    TcpPrinterLink(QString host, quint16 port, bool confirm, PrinterTimeLimits limits = {});
    QCoro::Task<PrintResult> send(QByteArray job) override;
    QString describe() const override;

private:
    QString m_host;
    quint16 m_port;
    bool m_confirm;
    PrinterTimeLimits m_limits;
};

// A printer device such as /dev/usb/lp0, written without blocking the program.
class DevicePrinterLink final : public PrinterLink {
public:
    explicit DevicePrinterLink(QString path, PrinterTimeLimits limits = {});
    QCoro::Task<PrintResult> send(QByteArray job) override;
    QString describe() const override;

private:
    QString m_path;
    PrinterTimeLimits m_limits;
};

// Appends every job to a file.
class FilePrinterLink final : public PrinterLink {
public:
    explicit FilePrinterLink(QString path);
    QCoro::Task<PrintResult> send(QByteArray job) override;
    QString describe() const override;

private:
    QString m_path;
};

} // namespace tovira
