#include "api/toviraApi.h"
#include "common/printerReceiptPrinting.h"
#include "common/saleSeams.h"
#include "common/selfTest.h"
#include "common/shell.h"
#include "config/config.h"
#include "dashboard/dashBoardActivityState.h"
#include "jsonTerminal/terminalBridge.h"
#include "payment/nfcAcquiring/nfcAcquiring.h"
#include "payment/posTerminalPrivat/posTerminalPrivat.h"
#include "platform/connectivity.h"
#include "platform/preferences.h"
#include "platform/printer/printerFactory.h"
#include "platform/terminalAppChannel.h"
#include "platform/urlLauncher.h"
#include "platform/windowPlacement.h"
#include "sales/cardLedger.h"
#include "sales/cashJournal.h"
#include "sales/saleJournal.h"
#include "screens.h"
#include "settings/deviceSettings.h"
#include "settings/settings.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>
#include <list>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;

namespace {

// A receipt printer and the printing of receipts on it.
struct ReceiptOutput {
    explicit ReceiptOutput(PrinterSetup made)
        : setup(std::move(made)) {}
    PrinterSetup setup;
    std::unique_ptr<PrinterReceiptPrinting> printing;
};

// The program's own options; Qt's (-platform, -style, ...) are taken out by the application object.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption selfTest{QStringLiteral("self-test"), QStringLiteral("Load every view, then exit.")};
    QCommandLineOption fullScreen{
        QStringLiteral("fullscreen"),
        QStringLiteral("Full screen, as on a counter (also TOVIRA_FULLSCREEN=true).")};
    QCommandLineOption firstDashboardFrame{
        QStringLiteral("exit-after-dashboard-frame"),
        QStringLiteral("Exit after the first frame that shows the dashboard's goods (start-up timing).")};

    CommandLine() {
        parser.setApplicationDescription(
            QStringLiteral("Tovira, the cashier's front end of a cloud cash register."));
        parser.addHelpOption();
        parser.addOption(selfTest);
        parser.addOption(fullScreen);
        parser.addOption(firstDashboardFrame);
    }

    // False with the reason in errorText() for an unknown option or a stray argument.
    bool parse(const QStringList &arguments) {
        return parser.parse(arguments) && parser.positionalArguments().isEmpty();
    }

    QString errorText() const {
        if (!parser.errorText().isEmpty())
            return parser.errorText();
        return QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().value(0));
    }
};

// False, having said why, for an argument the program does not take. Help (--help, --help-all) is
// printed by the parser, which then ends the program with 0.
bool acceptsCommandLine(CommandLine &line, QTextStream &errors) {
    const QStringList arguments = QCoreApplication::arguments();
    if (!line.parse(arguments)) {
        errors << line.errorText() << '\n' << line.parser.helpText();
        return false;
    }
    line.parser.process(arguments);
    return true;
}

// Read before the application object exists, since a self-test picks the platform; whether the rest
// of the command line is right is told once the application has taken out Qt's own options.
bool asksForSelfTest(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CommandLine line;
    line.parse(arguments);
    return line.parser.isSet(line.selfTest);
}

// The device's store; when its file cannot be used, a store in memory, so that signing in still
// works for this session (routing then finds no user and shows the sign-in screen).
std::unique_ptr<Preferences> openDeviceStore() {
    const QFileInfo file(SettingsPreferences::defaultPath());
    const bool usable =
        file.exists() ? file.isReadable() && file.isWritable() : QFileInfo(file.path()).isWritable();
    if (usable)
        return std::make_unique<SettingsPreferences>(file.filePath());
    qWarning().noquote() << "The preferences store" << file.filePath()
                         << "cannot be used; this session keeps its preferences in memory";
    return std::make_unique<MemoryPreferences>();
}

// For timing the start-up: the network of the back-office client, noting when the catalogue was asked
// for and when the first and the last byte of its answer came in, so that the back office's time can
// be told from the till's.
class CatalogueArrival final : public QNetworkAccessManager {
public:
    explicit CatalogueArrival(const QElapsedTimer &sinceStart)
        : m_sinceStart(sinceStart) {}

    // "catalogue asked after A ms, first byte after B ms, last byte after C ms", or "" before its end.
    QString text() const {
        if (m_lastByte < 0)
            return QString();
        return QStringLiteral("catalogue asked after %1 ms, first byte after %2 ms, last byte after %3 ms")
            .arg(m_asked)
            .arg(m_firstByte)
            .arg(m_lastByte);
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        if (!request.url().path().endsWith(QLatin1String("/catalog/catalog")))
            return reply;
        // Connected before the client's own handlers, so these run first.
        m_asked = m_sinceStart.elapsed();
        connect(reply, &QNetworkReply::metaDataChanged, this,
                [this] { m_firstByte = m_sinceStart.elapsed(); });
        connect(reply, &QNetworkReply::finished, this, [this] { m_lastByte = m_sinceStart.elapsed(); });
        return reply;
    }

private:
    const QElapsedTimer &m_sinceStart;
    qint64 m_asked = -1;
    qint64 m_firstByte = -1;
    qint64 m_lastByte = -1;
};

// For timing the start-up: ends the program, saying after how long, once a frame has been drawn with
// the dashboard on top and its goods in view, and when the catalogue's answer came.
void exitAfterDashboardFrame(Shell &shell, const QElapsedTimer &sinceStart,
                             const CatalogueArrival &catalogue) {
    QQuickWindow *window = shell.window();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&shell, &sinceStart, &catalogue] {
            const QQuickItem *view = shell.navigator().currentView();
            const auto *dashboard =
                view ? qobject_cast<DashBoardActivityState *>(view->property("state").value<QObject *>())
                     : nullptr;
            if (!dashboard || dashboard->goodsModel().count() == 0)
                return;
            const qint64 frame = sinceStart.elapsed();
            QTextStream out(stdout);
            if (const QString arrival = catalogue.text(); !arrival.isEmpty())
                out << arrival << '\n';
            out << "first dashboard frame after " << frame << " ms\n";
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

} // namespace

int main(int argc, char *argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (asksForSelfTest(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QGuiApplication app(argc, argv);
    // The program speaks one locale whatever the device's: English (United States) for the views' own
    // dates and numbers. Figures for the back office never go through a locale at all.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QGuiApplication::setOrganizationName(QStringLiteral("Tovira"));
    QGuiApplication::setApplicationName(QStringLiteral("tovira"));
    QTextStream errors(stderr);

    // A wrong argument stops the program as a setting it cannot use does.
    CommandLine line;
    if (!acceptsCommandLine(line, errors))
        return 2;
    const bool selfTest = line.parser.isSet(line.selfTest);

    // The devices set on "Пристрої" win over the build's and the settings file's values.
    DeviceSettingsStore devices(DeviceSettingsStore::defaultPath());
    const Settings base = Settings::load();
    const std::optional<DeviceSettings> setOnScreen = devices.load();
    Settings settings = setOnScreen ? setOnScreen->appliedTo(base) : base;
    if (const auto unsafe = settings.unsafeHostError()) {
        errors << *unsafe << '\n';
        return 2;
    }
    // The receipt printer of TOVIRA_PRINTER (none when it is empty); a setting that names no usable
    // printer stops the program as an unsafe host does.
    if (const QString problem = makeReceiptPrinter(settings).error; !problem.isEmpty()) {
        errors << problem << '\n';
        return 2;
    }

    QQmlEngine engine;
    const ScreenRegistry screens = productionScreens();
    if (selfTest)
        return runSelfTest(engine, screens, settings, errors);

    Config config;
    const bool timesStartUp = line.parser.isSet(line.firstDashboardFrame);
    std::optional<CatalogueArrival> catalogueArrival;
    if (timesStartUp)
        catalogueArrival.emplace(sinceStart);
    ToviraAPI api(settings, catalogueArrival ? &*catalogueArrival : nullptr);
    const std::unique_ptr<Preferences> store = openDeviceStore();
    SystemConnectivity connectivity;
    DesktopUrlLauncher urlLauncher;
    // The sales sent to the back office, kept in the application's data folder across restarts.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    SaleJournal journal(dataFolder + QStringLiteral("/sales"));
    // The card requests, beside it.
    CardLedger cardLedger(dataFolder + QStringLiteral("/cards"));
    // The cash put in and taken out through the shift screen, beside them; what was settled long ago goes.
    CashJournal cashJournal(dataFolder + QStringLiteral("/cash"));
    cashJournal.dropSettled();

    Shell shell(engine);
    QString loadErrors;
    if (!shell.load(loadErrors)) {
        errors << loadErrors << '\n';
        return 1;
    }
    // The window comes back at the size it was left at; a counter starts it full screen.
    const WindowPlacement placement(WindowPlacement::defaultPath());
    placement.restore(*shell.window(), line.parser.isSet(line.fullScreen) || settings.fullScreen);
    AppContext context{config,       api,         settings,          store.get(),
                       connectivity, urlLauncher, shell.navigator(), shell.dialogs()};
    context.saleJournal = &journal;
    context.cardLedger = &cardLedger;
    context.cashJournal = &cashJournal;
    // Each acquiring module's card flow is added here; a module without one is refused at payment.
    AcquiringModules acquiring;
    context.acquiring = &acquiring;
    // The bank's POS terminal; its local WebSocket bridge lives as long as the program.
    TerminalBridge terminalBridge(quint16(settings.bridgePort), settings.bridgeOrigins);
    PosTerminalPrivat posTerminal(context, terminalBridge);
    acquiring.add(PosTerminalPrivat::moduleName(), posTerminal);
    // The NFC apps' results are handled here, for the life of the program, not by a screen: a card
    // paid after the cashier left the payment screen still gets its check.
    LocalSocketTerminalAppChannel terminalApps(settings.terminalAppSocket);
    NfcAcquiring nfcAcquiring(context, terminalApps);
    acquiring.add(NfcAcquiring::privatModule, nfcAcquiring);
    acquiring.add(NfcAcquiring::monoModule, nfcAcquiring);
    // Receipts go to the configured printer; without one the completion screen has nothing to print on.
    // A printer set anew on "Пристрої" takes the next receipt; the ones before it stay until the end,
    // as a receipt may still be going out on them.
    std::list<ReceiptOutput> receiptOutputs;
    const auto useReceiptPrinter = [&](const Settings &now) {
        ReceiptOutput &output = receiptOutputs.emplace_back(makeReceiptPrinter(now));
        if (output.setup.printer)
            output.printing = std::make_unique<PrinterReceiptPrinting>(
                *output.setup.printer, now.receiptFooter, shell.dialogs(), output.setup.drawer);
        else if (!output.setup.error.isEmpty())
            qWarning().noquote() << "No receipt printer:" << output.setup.error;
        context.receipt = output.printing.get();
    };
    useReceiptPrinter(settings);
    context.devices = &devices;
    QObject::connect(&devices, &DeviceSettingsStore::changed, &app, [&](const DeviceSettings &now) {
        settings = now.appliedTo(base);
        terminalBridge.setPort(quint16(settings.bridgePort));
        posTerminal.initPosTerminalPrivet();
        useReceiptPrinter(settings);
    });
    shell.attach(screens, context);
    QObject::connect(&shell.navigator(), &QuickNavigator::leaveRequested, &app, &QCoreApplication::quit);

    if (timesStartUp)
        exitAfterDashboardFrame(shell, sinceStart, *catalogueArrival);
    shell.navigator().replaceAll(ScreenId::Start);
    const int code = app.exec();
    placement.remember(*shell.window());
    // Requests still out end here, while the screens, the journal and the flows their callers use
    // still exist; the client itself goes after them.
    api.close();
    return code;
}
