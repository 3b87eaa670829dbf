#pragma once
#include "printer/codePageTables.h"

#include <QFile>
#include <QObject>
#include <QTcpServer>

namespace tovira::printersim {

// How the simulated printer treats a connection, for trying the till's failure handling.
enum class Behaviour {
    Print,  // reads the job, answers status requests, shows the paper
    Refuse, // nothing listens: connections are refused
    Close,  // accepts a connection and hangs up at once
    Silent, // accepts a connection, never reads it, never answers
};

struct SimulatorOptions {
    PrinterModel model;
    Behaviour behaviour = Behaviour::Print;
    bool paperOut = false;
    QString outputPath; // the readable paper is appended here too, when set
};

// A network receipt printer on a raw port of 127.0.0.1: one connection is one job.
class PrinterSimulator : public QObject {
public:
    explicit PrinterSimulator(SimulatorOptions options);
    // The port listened on (a free one for 0); 0 when listening failed.
    quint16 listen(quint16 port);
    // Changes how the next connections are treated, as a printer switched off, on or jammed: to
    // Refuse stops listening; from Refuse listens again on the same port. False when that fails.
    bool setBehaviour(Behaviour behaviour);

private:
    void accept();
    void serve(class QTcpSocket *socket, int job, const QString &from);
    void show(const QStringList &lines);

    SimulatorOptions m_options;
    QTcpServer m_server;
    QFile m_output;
    int m_jobs = 0;
    quint16 m_port = 0;
};

} // namespace tovira::printersim
