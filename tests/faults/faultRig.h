#pragma once
// A whole till against every peer it has, each a real simulator on loopback: the local back office
// in-process on an SQLite file (so that it can be stopped and started again on the same port), the
// POS terminal and the receipt printer in-process, the acquiring apps' host as a child process. The
// till's own objects (back-office client, journals, card flows, receipt printing) live until the
// program is restarted, so a sale after a fault runs on the very objects that met it.
#include "backoffice/backOfficeServer.h"
#include "channel/acquiringHostProcess.h"
#include "common/printerReceiptPrinting.h"
#include "common/saleSeams.h"
#include "fixtures/tillFixture.h"
#include "jsonTerminal/terminalBridge.h"
#include "jsonTerminal/terminalClient.h"
#include "payment/nfcAcquiring/nfcAcquiring.h"
#include "payment/paymentActivityState.h"
#include "payment/posTerminalPrivat/posTerminalPrivat.h"
#include "platform/printer/printerFactory.h"
#include "platform/terminalAppChannel.h"
#include "posterminal/simulatedTerminal.h"
#include "printer/printerSimulator.h"
#include "sales/cardLedger.h"
#include "sales/cashJournal.h"
#include "sales/saleJournal.h"

#include <QLocalSocket>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>

namespace tovira::faultTest {

using namespace std::chrono_literals;

// Short limits, so that a silent peer is given up on at once.
constexpr int kRequestLimitMs = 1000;
constexpr TerminalLimits kTerminalLimits{1000ms, 1500ms};
constexpr PrinterTimeLimits kPrinterLimits{1000ms, 1500ms};

// The key of the payment type of the acquiring `module` ("" for cash) in the till's catalogue.
inline QString paymentKeyOf(const TillFixture &till, const QString &module) {
    for (const auto &[key, type] : till.config.catalogue.paymentTypes())
        if (type.value(4) == module)
            return key;
    return {};
}

// One run of the till program: its back-office client, its journals and ledger on the data folders
// under `dataFolder`, its card flows and its receipt printing. A restart is a new one on the same
// folders; a second register is another one signed in as another cashier.
struct TillProgram {
    TillProgram(const QString &dataFolder, Settings settings, const QString &hostName, quint16 printerPort)
        : till(std::make_unique<TillFixture>(std::move(settings)))
        , journal(dataFolder + QStringLiteral("/sales"))
        , cards(dataFolder + QStringLiteral("/cards"))
        , cash(dataFolder + QStringLiteral("/cash"))
        , channel(hostName) {
        receiptPrinter = makeReceiptPrinter(QStringLiteral("tcp://127.0.0.1:%1").arg(printerPort),
                                            QStringLiteral("epson-80"), kPrinterLimits);
    }
    ~TillProgram() { dashboard.reset(); }

    // Signed in as `email`, the user and the catalogue loaded and every card flow and the printer in
    // place; false when something did not come up.
    bool start(const QString &email) {
        if (!receiptPrinter.printer)
            return false;
        nfc = std::make_unique<NfcAcquiring>(till->context, channel);
        pos = std::make_unique<PosTerminalPrivat>(till->context, bridge, kTerminalLimits);
        modules.add(PosTerminalPrivat::moduleName(), *pos);
        modules.add(NfcAcquiring::privatModule, *nfc);
        receipt = std::make_unique<PrinterReceiptPrinting>(
            *receiptPrinter.printer, QStringLiteral("tovira.example/till"), till->dialogs);
        till->context.saleJournal = &journal;
        till->context.cardLedger = &cards;
        till->context.cashJournal = &cash;
        till->context.acquiring = &modules;
        till->context.receipt = receipt.get();
        return signIn(email);
    }

    // The sign-in screen's way in, then the dashboard loaded with reload as after it.
    bool signIn(const QString &email) {
        const QString signedIn =
            QCoro::waitFor(till->api.login(till->preferences, email, till->settings.demoPassword));
        if (signedIn != u"1")
            return false;
        dashboard = std::make_unique<DashBoardActivityState>(till->context, DashBoardArgs{.reload = true});
        dashboard->start();
        return QTest::qWaitFor(
            [&] { return !dashboard->loading() && !till->config.session.cashierName().isEmpty(); }, 20000);
    }

    std::unique_ptr<TillFixture> till;
    SaleJournal journal;
    CardLedger cards;
    CashJournal cash;
    TerminalBridge bridge{0, QStringList()};
    LocalSocketTerminalAppChannel channel;
    PrinterSetup receiptPrinter;
    std::unique_ptr<NfcAcquiring> nfc;
    std::unique_ptr<PosTerminalPrivat> pos;
    AcquiringModules modules;
    std::unique_ptr<PrinterReceiptPrinting> receipt;
    std::unique_ptr<DashBoardActivityState> dashboard;
};

class FaultRig {
public:
    FaultRig() {
        m_options = backoffice::BackOfficeOptions::fromSettings(fixtures::demoShopSettings());
        m_options.databasePath = folder.filePath(QStringLiteral("office.sqlite"));
        startOffice(0);
        terminalPort = terminal.listen(QHostAddress::LocalHost, 0);
        printerPort = printer.listen(0);
        host = std::make_unique<test::AcquiringHostProcess>(office->baseUrl(), QStringList{}, "faults-host");
    }

    ~FaultRig() {
        program.reset();
        for (const QString &name : {m_reader, m_writer})
            if (QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
    }

    // The till program started and signed in as the demo cashier; false when a peer did not come up.
    bool ready() {
        if (!host->started() || printerPort == 0 || terminalPort == 0)
            return false;
        return startTill();
    }

    // A till program of its own on the data folder `name`, signed in as `email`; nothing when it
    // did not come up.
    std::unique_ptr<TillProgram> startProgram(const QString &name, const QString &email) {
        auto started =
            std::make_unique<TillProgram>(folder.filePath(name), tillSettings(), host->name(), printerPort);
        return started->start(email) ? std::move(started) : nullptr;
    }

    // The program stops (whatever it had on screen is gone) and starts again on the same data folders.
    bool restartTill() {
        program.reset();
        till = nullptr;
        return startTill();
    }

    // The back office stops, as a server that goes down: every connection it held is closed.
    void stopOffice() { office.reset(); }
    // The back office comes up again on its port and database file.
    bool restartOffice() {
        startOffice(m_officePort);
        return office->baseUrl().port() == m_officePort;
    }

    // Tells the terminal how to treat card requests ("approve" for good); `charge`: the card is charged
    // even though its answer is lost.
    bool terminalMode(const QString &mode, bool charge) {
        TerminalClient control(QStringLiteral("127.0.0.1"), terminalPort);
        boost::json::object params{
            {"mode", mode.toStdString()}, {"code", "1001"}, {"charge", charge}, {"times", 0}};
        boost::json::object request{{"method", "Simulator.mode"}, {"params", std::move(params)}};
        const QString answer = QCoro::waitFor(control.sendJsonWithResponse(std::move(request)));
        return answer.contains(QStringLiteral("\"error\":false"));
    }

    // Tells the acquiring apps how to end ("approve" for good).
    bool hostMode(const QString &mode) {
        QLocalSocket socket;
        socket.connectToServer(host->name());
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(QByteArray("{\"control\":{\"mode\":\"") + mode.toUtf8() + "\"}}\n");
        while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
        }
        return socket.readLine().trimmed() == R"({"control":"ok"})";
    }

    // The rows of a query on the back office's database, read beside the office as its operator
    // would; nothing when it cannot be read.
    std::optional<QList<QVariantList>> officeRows(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery query(officeDatabase(m_reader, QStringLiteral("QSQLITE_OPEN_READONLY")));
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            return std::nullopt;
        QList<QVariantList> rows;
        while (query.next()) {
            QVariantList row;
            for (int column = 0; column < query.record().count(); ++column)
                row.append(query.value(column));
            rows.append(row);
        }
        return rows;
    }

    // One number from the back office's database; -1 when it cannot be read.
    qint64 officeCount(const QString &sql, const QVariantList &values = {}) {
        const auto rows = officeRows(sql, values);
        return rows && !rows->isEmpty() && !rows->first().isEmpty() ? rows->first().first().toLongLong() : -1;
    }

    // Changes the back office's database as its operator would (a register added); false on failure.
    bool officeChange(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery query(officeDatabase(m_writer, QString()));
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec();
    }

    QTemporaryDir folder;
    std::unique_ptr<backoffice::BackOfficeServer> office;
    posterminal::SimulatedTerminal terminal{posterminal::SimulatorOptions{}};
    quint16 terminalPort = 0;
    printersim::PrinterSimulator printer{
        printersim::SimulatorOptions{.model = printersim::printerModels().value(QStringLiteral("epson-80")),
                                     .outputPath = folder.filePath(QStringLiteral("paper.txt"))}};
    quint16 printerPort = 0;
    std::unique_ptr<test::AcquiringHostProcess> host;
    std::unique_ptr<TillProgram> program;
    TillFixture *till = nullptr; // the running program's

private:
    Settings tillSettings() const {
        Settings settings = fixtures::demoShopSettings();
        settings.apiBase = settings.imageHost = office->baseUrl();
        settings.requestTimeoutMs = kRequestLimitMs;
        settings.transferIdleMs = kRequestLimitMs;
        settings.terminalHost = QStringLiteral("127.0.0.1");
        settings.terminalPort = terminalPort;
        settings.bridgePort = 0;
        return settings;
    }

    bool startTill() {
        program = startProgram(QStringLiteral("till"), fixtures::demoShopSettings().demoEmail);
        till = program ? program->till.get() : nullptr;
        return program != nullptr;
    }

    void startOffice(quint16 port) {
        office = std::make_unique<backoffice::BackOfficeServer>(m_options);
        m_officePort = office->listen(port);
    }

    QSqlDatabase officeDatabase(const QString &name, const QString &options) {
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_options.databasePath);
            db.setConnectOptions(options);
        }
        return QSqlDatabase::database(name);
    }

    backoffice::BackOfficeOptions m_options;
    quint16 m_officePort = 0;
    QString m_reader = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString m_writer = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

} // namespace tovira::faultTest
