#pragma once
// tovira-acquiring-host as a child process on a local socket of its own, marking invoices at a
// local back office. The test target defines TOVIRA_ACQUIRING_HOST_EXE.
#include "channel/scriptedLocalHost.h"

#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace tovira::test {

class AcquiringHostProcess {
public:
    explicit AcquiringHostProcess(const QUrl &office, const QStringList &extra = {},
                                  const char *socketPrefix = "acquiring-host")
        : m_name(uniqueSocketName(socketPrefix)) {
        m_process.start(QStringLiteral(TOVIRA_ACQUIRING_HOST_EXE),
                        QStringList{"--socket", m_name, "--backoffice", office.toString()} + extra);
    }
    ~AcquiringHostProcess() {
        m_process.terminate();
        m_process.waitForFinished();
    }

    // Whether the host came up and said where it listens.
    bool started() {
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(10000))
            return false;
        return m_process.readLine().startsWith("listening on ");
    }
    const QString &name() const { return m_name; }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QString m_name;
    QProcess m_process;
};

} // namespace tovira::test
