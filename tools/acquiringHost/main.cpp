// tovira-acquiring-host: plays the host application's bridge to the PrivatBank and TapXPhone acquiring
// apps for the demo and for tests, against the local back office.
#include "acquiringHost/acquiringHost.h"
#include "acquiringHost/backOfficeControl.h"
#include "acquiringHost/hostBehaviour.h"
#include "settings/settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace tovira::acquiring;

namespace {

// Filled by parseArguments; settings not given on the command line keep the defaults of Behaviour.
struct Arguments {
    QString socketName;
    QUrl backOffice;
    Behaviour behaviour;
};

// The option names double as the setting names that Behaviour::apply understands, so a renamed
// option must be renamed there too. None has a default value here; the defaults quoted in the help
// text come from Behaviour.
QList<QCommandLineOption> behaviourOptions() {
    return {
        {QStringLiteral("mode"), QStringLiteral("How the apps end: %1 (default approve).").arg(modeNames()),
         QStringLiteral("MODE")},
        {QStringLiteral("intent"),
         QStringLiteral("The monobank app ends with this intent_result (sets mode intent)."),
         QStringLiteral("TEXT")},
        {QStringLiteral("device-id"), QStringLiteral("The merchant device id the TapXPhone app reports."),
         QStringLiteral("ID")},
        {QStringLiteral("delay"),
         QStringLiteral("Milliseconds an app runs before it calls back (default 0)."), QStringLiteral("MS")},
    };
}

// Returns nothing and fills error when the address or a setting is refused.
std::optional<Arguments> parseArguments(const QCoreApplication &app, QString *error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stands in for the host application that starts the acquiring apps (local socket only)."));
    parser.addHelpOption();
    const QCommandLineOption socket(
        QStringLiteral("socket"),
        QStringLiteral("Local socket name (default: the TOVIRA_TERMINAL_APP_SOCKET setting)."),
        QStringLiteral("NAME"), tovira::Settings::load().terminalAppSocket);
    const QCommandLineOption office(QStringLiteral("backoffice"),
                                    QStringLiteral("Local back office base address (loopback only)."),
                                    QStringLiteral("URL"), QStringLiteral("http://127.0.0.1:8765"));
    parser.addOptions({socket, office});
    const QList<QCommandLineOption> behaviour = behaviourOptions();
    parser.addOptions(behaviour);
    // Ends the process itself for --help and for unknown options, so the code below sees only
    // options that parsed.
    parser.process(app);

    Arguments arguments{parser.value(socket), QUrl(parser.value(office)), Behaviour()};
    // Checked before the host is built, so that no request can go to an address outside this
    // machine.
    if (const auto unsafe = BackOfficeControl::unsafeBaseError(arguments.backOffice)) {
        *error = *unsafe;
        return std::nullopt;
    }
    // Walks the list from behaviourOptions, not the command line, so "mode" is applied before
    // "intent" however they were typed: "--intent X --mode decline" ends as Intent.
    for (const QCommandLineOption &option : behaviour) {
        const QString name = option.names().constFirst();
        // An option that was not given has an empty value, which apply would refuse.
        if (!parser.isSet(option))
            continue;
        // The messages for bad values start with the setting's name, so the prefix makes "--delay
        // takes milliseconds from 0 to 600000".
        if (const auto problem = arguments.behaviour.apply(name, parser.value(option))) {
            *error = QStringLiteral("--") + *problem;
            return std::nullopt;
        }
    }
    return arguments;
}

} // namespace

int main(int argc, char *argv[]) {
    // Has to exist before parseArguments, which reads the command line through it, and before the
    // host opens its socket.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovira-acquiring-host"));
    QTextStream err(stderr);

    QString error;
    const auto arguments = parseArguments(app, &error);
    if (!arguments) {
        err << "tovira-acquiring-host: " << error << Qt::endl;
        // Exit code 2 means refused arguments and 1 a socket that could not be opened, so a
        // calling script can tell them apart.
        return 2;
    }
    AcquiringHost host(arguments->behaviour, arguments->backOffice);
    if (!host.listen(arguments->socketName, &error)) {
        err << "tovira-acquiring-host: " << error << Qt::endl;
        return 1;
    }
    // Callers wait for this first line before they connect.
    QTextStream(stdout) << "listening on " << host.fullServerName() << Qt::endl;
    return app.exec();
}
