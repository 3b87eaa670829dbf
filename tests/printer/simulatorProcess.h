#pragma once
// tovira-printer as a child process on a free loopback port, for the tests that print to it.
#include "platform/printer/escPosPrinter.h"

#include <QProcess>
#include <memory>

namespace printertest {

// Reads the child's output until `marker` shows up (or a generous bound passes on a broken run).
inline QByteArray readUntil(QProcess &process, const QByteArray &marker, QByteArray seen = {}) {
    for (int i = 0; i < 100 && !seen.contains(marker); ++i) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    return seen;
}

struct Simulator {
    Simulator(const QString &executable, const QStringList &arguments) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(executable, QStringList{"--port", "0"} + arguments);
        const QByteArray first = readUntil(process, "\n");
        const qsizetype at = first.indexOf("listening on tcp://127.0.0.1:");
        if (at >= 0)
            port = quint16(first.mid(at + 29, first.indexOf('\n') - at - 29).toUInt());
        rest = first.mid(first.indexOf('\n') + 1);
    }
    ~Simulator() {
        process.terminate();
        process.waitForFinished();
    }
    std::unique_ptr<tovira::EscPosPrinter> printer(const QString &profile,
                                                   tovira::PrinterTimeLimits limits = {}) const {
        return std::make_unique<tovira::EscPosPrinter>(
            *tovira::findPrinterProfile(profile),
            std::make_unique<tovira::TcpPrinterLink>(QStringLiteral("127.0.0.1"), port, true, limits));
    }
    QProcess process;
    quint16 port = 0;
    QByteArray rest;
};

} // namespace printertest
