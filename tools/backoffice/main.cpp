// tovira-backoffice: the local back office for the demo and for tests run against a separate process.
#include "backoffice/backOfficeServer.h"
#include "settings/settings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

using tovira::backoffice::BackOfficeOptions;
using tovira::backoffice::BackOfficeServer;

namespace {

constexpr quint16 kDefaultPort = 8765;

// A larger count is refused with a message, not cut down to this limit.
constexpr int kMostGeneratedProducts = 10'000'000;

struct Arguments {
    quint16 port = kDefaultPort;
    QString databasePath;
    int generatedProducts = 0;
};

// Returns nothing and fills *error when a value is out of range. For --help or an unknown option,
// process() ends the program itself and does not come back here.
std::optional<Arguments> parseArguments(const QGuiApplication &app, QString *error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local back office for the Tovira cash register (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Port to listen on; 0 takes a free one (default %1).").arg(kDefaultPort),
        QStringLiteral("N"), QString::number(kDefaultPort));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite database file, or :memory:."),
                                QStringLiteral("PATH"), QStringLiteral(":memory:"));
    const QCommandLineOption products(
        QStringLiteral("products"),
        QStringLiteral("Generated goods to seed beside the demo shop's own (a new database only)."),
        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({port, db, products});
    parser.process(app);

    Arguments arguments;
    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    // The range is checked before narrowing: 65536 cast to quint16 would turn into 0, which asks
    // for a free port.
    if (!ok || portNumber > 65535) {
        *error = QStringLiteral("--port takes a number from 0 to 65535");
        return std::nullopt;
    }
    arguments.port = quint16(portNumber);
    arguments.databasePath = parser.value(db);
    const int generated = parser.value(products).toInt(&ok);
    // "-5" converts without trouble, so a negative count needs a test of its own.
    if (!ok || generated < 0 || generated > kMostGeneratedProducts) {
        *error = QStringLiteral("--products takes a number from 0 to %1").arg(kMostGeneratedProducts);
        return std::nullopt;
    }
    arguments.generatedProducts = generated;
    return arguments;
}

} // namespace

// Exits with 2 for bad arguments, with 1 when the server cannot be built or cannot listen, and
// otherwise with the event loop's result.
int main(int argc, char *argv[]) {
    // The office draws product pictures, which needs fonts and so a GUI application, but never a window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before it. A platform already set in the environment is kept.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tovira-backoffice"));
    QTextStream err(stderr);

    QString error;
    const auto arguments = parseArguments(app, &error);
    if (!arguments) {
        err << error << Qt::endl;
        return 2;
    }
    // The settings come first and the command line is laid over them. Both fields below are
    // assigned even when their options were not given, so without --db the path is ":memory:"
    // whatever the settings say.
    BackOfficeOptions options = BackOfficeOptions::fromSettings(tovira::Settings::load());
    options.databasePath = arguments->databasePath;
    options.generatedProducts = arguments->generatedProducts;
    // This is only a warning, and the start goes on with the existing file.
    if (arguments->generatedProducts > 0 && QFileInfo::exists(arguments->databasePath))
        err << "tovira-backoffice: " << arguments->databasePath
            << " exists already; --products only fills a new database" << Qt::endl;
    // Declared outside the try block so that the server lives on while the event loop runs.
    std::unique_ptr<BackOfficeServer> server;
    try {
        server = std::make_unique<BackOfficeServer>(options);
    } catch (const std::exception &failure) {
        err << "tovira-backoffice: " << failure.what() << Qt::endl;
        return 1;
    }
    // Gives the port really in use, which differs from the requested one when that was 0. A result
    // of 0 means that listening failed.
    const quint16 port = server->listen(arguments->port);
    if (port == 0) {
        err << "tovira-backoffice: cannot listen on 127.0.0.1:" << arguments->port << Qt::endl;
        return 1;
    }
    // Callers that asked for port 0 read the address from this first line.
    QTextStream(stdout) << "listening on " << server->baseUrl().toString() << Qt::endl;
    // Blocks here until the application quits; the server is destroyed afterwards, before app.
    return app.exec();
}
