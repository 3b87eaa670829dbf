// tovira-printer: a network receipt printer on 127.0.0.1 that shows what it would print.
#include "printer/printerSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <optional>

using namespace tovira::printersim;

namespace {

// The port commonly used for raw network printing.
constexpr quint16 kDefaultPort = 9100;

struct Arguments {
    quint16 port = kDefaultPort;
    SimulatorOptions options;
};

// Names must match exactly, including case; anything else gives nullopt, which parseArguments
// turns into an error. The value is copied out before the local map goes away.
std::optional<Behaviour> behaviourNamed(const QString &name) {
    const QMap<QString, Behaviour> behaviours{{QStringLiteral("print"), Behaviour::Print},
                                              {QStringLiteral("refuse"), Behaviour::Refuse},
                                              {QStringLiteral("close"), Behaviour::Close},
                                              {QStringLiteral("silent"), Behaviour::Silent}};
    const auto found = behaviours.constFind(name);
    return found == behaviours.cend() ? std::nullopt : std::optional(*found);
}

// The last string of an entry is its default, so port, profile and mode have a value even when not
// given. Without a value name an option is a plain switch, as paper-out is; output has no default
// and reads as empty when absent.
QList<QCommandLineOption> options() {
    return {
        {QStringLiteral("port"),
         QStringLiteral("Port to listen on; 0 takes a free one (default %1).").arg(kDefaultPort),
         QStringLiteral("N"), QString::number(kDefaultPort)},
        {QStringLiteral("profile"),
         QStringLiteral("Printer to play: %1 (default epson-80).")
             .arg(printerModels().keys().join(QStringLiteral(", "))),
         QStringLiteral("NAME"), QStringLiteral("epson-80")},
        {QStringLiteral("mode"),
         QStringLiteral(
             "print (default), refuse (connections are refused), close (hangs up at once) or silent "
             "(never reads, never answers)."),
         QStringLiteral("MODE"), QStringLiteral("print")},
        {QStringLiteral("paper-out"), QStringLiteral("Answer status requests with 'paper end'.")},
        {QStringLiteral("output"), QStringLiteral("Also append what is printed to this file."),
         QStringLiteral("PATH")},
    };
}

// Returns nullopt with a message in error when a value is unacceptable. Help and unknown options
// do not get that far, because process() ends the program itself.
std::optional<Arguments> parseArguments(const QCoreApplication &app, QString *error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated ESC/POS receipt printer for the Tovira cash register (127.0.0.1 only)."));
    parser.addHelpOption();
    parser.addOptions(options());
    parser.process(app);

    Arguments arguments;
    bool ok = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    // The range is checked before the cast to quint16, which would wrap silently: 70000 would
    // become port 4464. A sign or letters already fail in toUInt.
    if (!ok || port > 65535) {
        *error = QStringLiteral("--port takes a number from 0 to 65535");
        return std::nullopt;
    }
    arguments.port = quint16(port);
    const QMap<QString, PrinterModel> models = printerModels();
    const QString profile = parser.value(QStringLiteral("profile"));
    // Must come before value(), which answers an unknown name with a default model that has no
    // code pages.
    if (!models.contains(profile)) {
        *error = QStringLiteral("--profile takes one of: ") + models.keys().join(QStringLiteral(", "));
        return std::nullopt;
    }
    arguments.options.model = models.value(profile);
    const auto behaviour = behaviourNamed(parser.value(QStringLiteral("mode")));
    if (!behaviour) {
        *error = QStringLiteral("--mode takes print, refuse, close or silent");
        return std::nullopt;
    }
    arguments.options.behaviour = *behaviour;
    arguments.options.paperOut = parser.isSet(QStringLiteral("paper-out"));
    arguments.options.outputPath = parser.value(QStringLiteral("output"));
    return arguments;
}

} // namespace

// Exit status 2 means bad arguments, 1 that the port or the output file could not be opened. The
// application object comes first because the parser and the sockets' event loop depend on it.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovira-printer"));
    QTextStream err(stderr);

    QString error;
    const auto arguments = parseArguments(app, &error);
    if (!arguments) {
        err << error << Qt::endl;
        return 2;
    }
    // Lives in main so that it outlasts exec(), during which its connections are served.
    PrinterSimulator simulator(arguments->options);
    const quint16 port = simulator.listen(arguments->port);
    // 0 always means failure here: when a free port was asked for, listen returns the number
    // actually taken. In refuse mode it still returns the port, so the line below is printed
    // although connections are refused.
    if (port == 0) {
        err << "tovira-printer: cannot listen on 127.0.0.1:" << arguments->port << " or open the output file"
            << Qt::endl;
        return 1;
    }
    // Callers that asked for port 0 read the address from this first line.
    std::printf("listening on tcp://127.0.0.1:%u\n", unsigned(port));
    // Output to a pipe is usually buffered, and without the flush a caller waiting for the address
    // could wait for as long as the program runs.
    std::fflush(stdout);
    return app.exec();
}
