// tovira-posterminal: a bank POS terminal for the demo and for tests that run the real link against a peer.
#include "posterminal/simulatedTerminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <optional>

using namespace tovira::posterminal;

namespace {

constexpr quint16 kDefaultPort = 2000;

struct Arguments {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = kDefaultPort;
    SimulatorOptions options;
};

// The options live in one struct because the same objects are used twice: to register them with
// the parser and later to look up their values. Defaults are given as text and pass through the
// same checks as typed values.
struct Flags {
    QCommandLineOption address{"address", "Address to listen on (default 127.0.0.1).", "IP", "127.0.0.1"};
    QCommandLineOption port{
        "port", QStringLiteral("Port to listen on; 0 takes a free one (default %1).").arg(kDefaultPort), "N",
        QString::number(kDefaultPort)};
    QCommandLineOption mode{
        "mode", QStringLiteral("How card requests are treated: %1 (default approve).").arg(modeNames()),
        "MODE", "approve"};
    QCommandLineOption code{"code", "Result code of a refusal in --mode decline (default 1001).", "NNNN",
                            "1001"};
    QCommandLineOption charge{
        "charge", "With silent, close or garbage: the card is charged although the answer is lost."};
    QCommandLineOption terminalId{"terminal-id", "Terminal id on answers and receipts.", "ID", "S1A00001"};
    QCommandLineOption delay{"delay-ms", "Time the cardholder takes before each answer (default 0).", "MS",
                             "0"};
};

std::optional<QString> readNumbers(const QCommandLineParser &parser, const Flags &flags,
                                   Arguments &arguments) {
    bool ok = false;
    const uint port = parser.value(flags.port).toUInt(&ok);
    // The range is checked before the value is narrowed: 70000 would otherwise turn into port
    // 4464. A negative number already fails in toUInt().
    if (!ok || port > 65535)
        return QStringLiteral("--port takes a number from 0 to 65535");
    arguments.port = quint16(port);
    const int delay = parser.value(flags.delay).toInt(&ok);
    // The upper limit is ten minutes in milliseconds.
    if (!ok || delay < 0 || delay > 600000)
        return QStringLiteral("--delay-ms takes a number from 0 to 600000");
    arguments.options.answerDelayMs = delay;
    return std::nullopt;
}

std::optional<QString> readBehaviour(const QCommandLineParser &parser, const Flags &flags,
                                     Arguments &arguments) {
    const std::optional<Mode> mode = modeNamed(parser.value(flags.mode));
    if (!mode)
        return QStringLiteral("--mode takes one of %1").arg(modeNames());
    // The code is checked in every mode, so a malformed one is refused even when the chosen mode
    // does not use it.
    if (!isResultCode(parser.value(flags.code)))
        return QStringLiteral("--code takes four digits, such as 1004");
    // The last member, times, is 0: this is the start-up behaviour itself, so there is nothing to
    // return to after a count.
    arguments.options.behaviour = Behaviour{*mode, parser.value(flags.code), parser.isSet(flags.charge), 0};
    return std::nullopt;
}

// Returns nothing only after setting *error, which main() prints. The address and terminal id are
// read here, the rest by the two readers below.
std::optional<Arguments> parseArguments(const QCoreApplication &app, QString *error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated bank POS terminal (NUL-framed JSON over TCP)."));
    parser.addHelpOption();
    const Flags flags;
    parser.addOptions(
        {flags.address, flags.port, flags.mode, flags.code, flags.charge, flags.terminalId, flags.delay});
    // This call ends the process itself on --help or an unknown option, so the code after it sees
    // just well-formed options, whose values still need checking.
    parser.process(app);

    Arguments arguments;
    arguments.address = QHostAddress(parser.value(flags.address));
    // QHostAddress parses numeric addresses and resolves no names, so "localhost" stays null and
    // is refused.
    if (arguments.address.isNull()) {
        *error = QStringLiteral("--address takes an IP address");
        return std::nullopt;
    }
    arguments.options.identity.terminalId = parser.value(flags.terminalId);
    // Both readers share one signature and fill the same arguments; the first failure stops the
    // loop and becomes the error.
    for (const auto &read : {readNumbers, readBehaviour})
        if (const std::optional<QString> failure = read(parser, flags, arguments)) {
            *error = *failure;
            return std::nullopt;
        }
    return arguments;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovira-posterminal"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    QString error;
    const std::optional<Arguments> arguments = parseArguments(app, &error);
    // Bad arguments end with status 2, a failed listen with 1, so a calling script can tell them
    // apart.
    if (!arguments) {
        err << error << Qt::endl;
        return 2;
    }
    // Declared after the output stream, so it is destroyed first: the handler connected below
    // holds a reference to that stream.
    SimulatedTerminal terminal(arguments->options);
    const quint16 port = terminal.listen(arguments->address, arguments->port);
    if (port == 0) {
        err << "tovira-posterminal: cannot listen on " << arguments->address.toString() << ':'
            << arguments->port << Qt::endl;
        return 1;
    }
    // Callers that asked for port 0 read the address from this first line.
    out << "listening on " << arguments->address.toString() << ':' << port << Qt::endl;
    // Connecting after listen() loses no report, since requests are handled only once exec() runs
    // the event loop. Qt::endl flushes each line, so a reader on a pipe gets it at once.
    QObject::connect(&terminal, &SimulatedTerminal::reported, &app,
                     [&out](const QString &line) { out << line << Qt::endl; });
    return app.exec();
}
