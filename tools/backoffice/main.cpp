// tovira-backoffice: the local back office for the demo and for tests run against a separate process.
#include "backOfficeServer.h"
#include "settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

using tovira::backoffice::BackOfficeOptions;
using tovira::backoffice::BackOfficeServer;

namespace {

constexpr quint16 kDefaultPort = 8765;

struct Arguments {
    quint16 port = kDefaultPort;
    QString databasePath;
};

std::optional<Arguments> parseArguments(const QCoreApplication &app, QString *error) {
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
    // Reserved for the catalogue seed; accepted now so that scripts can pass it already.
    const QCommandLineOption products(QStringLiteral("products"),
                                      QStringLiteral("Number of demo products to seed (not used yet)."),
                                      QStringLiteral("N"));
    parser.addOptions({port, db, products});
    parser.process(app);

    Arguments arguments;
    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535) {
        *error = QStringLiteral("--port takes a number from 0 to 65535");
        return std::nullopt;
    }
    arguments.port = quint16(portNumber);
    arguments.databasePath = parser.value(db);
    return arguments;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovira-backoffice"));
    QTextStream err(stderr);

    QString error;
    const auto arguments = parseArguments(app, &error);
    if (!arguments) {
        err << error << Qt::endl;
        return 2;
    }
    BackOfficeOptions options = BackOfficeOptions::fromSettings(tovira::Settings::load());
    options.databasePath = arguments->databasePath;
    std::unique_ptr<BackOfficeServer> server;
    try {
        server = std::make_unique<BackOfficeServer>(options);
    } catch (const std::exception &failure) {
        err << "tovira-backoffice: " << failure.what() << Qt::endl;
        return 1;
    }
    const quint16 port = server->listen(arguments->port);
    if (port == 0) {
        err << "tovira-backoffice: cannot listen on 127.0.0.1:" << arguments->port << Qt::endl;
        return 1;
    }
    // Callers that asked for port 0 read the address from this first line.
    QTextStream(stdout) << "listening on " << server->baseUrl().toString() << Qt::endl;
    return app.exec();
}
