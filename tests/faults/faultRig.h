#pragma once
// A whole till against every peer it has, each a real simulator on loopback: the local back office
// in-process on an SQLite file (so that it can be stopped and started again on the same port), the
// POS terminal and the receipt printer in-process, the acquiring apps' host as a child process. The
// till's own objects (back-office client, sale journal, card flows, receipt printing) live as long as
// the rig, so a sale after a fault runs on the very objects that met it.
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
#include "sales/saleJournal.h"

#include <QLocalSocket>
#include <QSqlDatabase>
#include <QSqlQuery>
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

class FaultRig {
public:
    FaultRig() {
        m_options = backoffice::BackOfficeOptions::fromSettings(fixtures::demoShopSettings());
        m_options.databasePath = folder.filePath(QStringLiteral("office.sqlite"));
        startOffice(0);
        Settings settings = fixtures::demoShopSettings();
        settings.apiBase = settings.imageHost = office->baseUrl();
        settings.requestTimeoutMs = kRequestLimitMs;
        settings.transferIdleMs = kRequestLimitMs;
        settings.terminalHost = QStringLiteral("127.0.0.1");
        settings.terminalPort = terminal.listen(QHostAddress::LocalHost, 0);
        settings.bridgePort = 0;
        till = std::make_unique<TillFixture>(std::move(settings));
        printerPort = printer.listen(0);
        receiptPrinter = makeReceiptPrinter(QStringLiteral("tcp://127.0.0.1:%1").arg(printerPort),
                                            QStringLiteral("epson-80"), kPrinterLimits);
        host = std::make_unique<test::AcquiringHostProcess>(office->baseUrl(), QStringList{}, "faults-host");
    }

    ~FaultRig() {
        dashboard.reset();
        if (QSqlDatabase::contains(m_reader))
            QSqlDatabase::removeDatabase(m_reader);
    }

    // Signed in, the user and the catalogue loaded and every card flow and the printer in place;
    // false when a peer did not come up.
    bool ready() {
        if (!host->started() || printerPort == 0 || till->settings.terminalPort == 0 ||
            !receiptPrinter.printer)
            return false;
        channel = std::make_unique<LocalSocketTerminalAppChannel>(host->name());
        nfc = std::make_unique<NfcAcquiring>(till->context, *channel);
        pos = std::make_unique<PosTerminalPrivat>(till->context, bridge, kTerminalLimits);
        modules.add(PosTerminalPrivat::moduleName(), *pos);
        modules.add(NfcAcquiring::privatModule, *nfc);
        receipt = std::make_unique<PrinterReceiptPrinting>(
            *receiptPrinter.printer, QStringLiteral("tovira.example/till"), till->dialogs);
        till->context.saleJournal = &journal;
        till->context.cardLedger = &cards;
        till->context.acquiring = &modules;
        till->context.receipt = receipt.get();
        const QString signedIn = QCoro::waitFor(
            till->api.login(till->preferences, till->settings.demoEmail, till->settings.demoPassword));
        if (signedIn != u"1")
            return false;
        dashboard = std::make_unique<DashBoardActivityState>(till->context, DashBoardArgs{.reload = true});
        dashboard->start();
        return QTest::qWaitFor(
            [&] { return !dashboard->loading() && !till->config.session.cashierName().isEmpty(); }, 20000);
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
        TerminalClient control(QStringLiteral("127.0.0.1"), quint16(till->settings.terminalPort));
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

    // One number from the back office's database, read beside the office as its operator would.
    qint64 officeCount(const QString &sql) {
        if (!QSqlDatabase::contains(m_reader)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_reader);
            db.setDatabaseName(m_options.databasePath);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        QSqlDatabase db = QSqlDatabase::database(m_reader);
        QSqlQuery query(db);
        if (!db.isOpen() || !query.exec(sql) || !query.next())
            return -1;
        return query.value(0).toLongLong();
    }

    QTemporaryDir folder;
    std::unique_ptr<backoffice::BackOfficeServer> office;
    std::unique_ptr<TillFixture> till;
    SaleJournal journal{folder.filePath(QStringLiteral("sales"))};
    CardLedger cards{folder.filePath(QStringLiteral("cards"))};
    posterminal::SimulatedTerminal terminal{posterminal::SimulatorOptions{}};
    TerminalBridge bridge{0, QStringList()};
    printersim::PrinterSimulator printer{
        printersim::SimulatorOptions{.model = printersim::printerModels().value(QStringLiteral("epson-80")),
                                     .outputPath = folder.filePath(QStringLiteral("paper.txt"))}};
    quint16 printerPort = 0;
    PrinterSetup receiptPrinter;
    std::unique_ptr<test::AcquiringHostProcess> host;
    std::unique_ptr<LocalSocketTerminalAppChannel> channel;
    std::unique_ptr<NfcAcquiring> nfc;
    std::unique_ptr<PosTerminalPrivat> pos;
    AcquiringModules modules;
    std::unique_ptr<PrinterReceiptPrinting> receipt;
    std::unique_ptr<DashBoardActivityState> dashboard;

private:
    void startOffice(quint16 port) {
        office = std::make_unique<backoffice::BackOfficeServer>(m_options);
        m_officePort = office->listen(port);
    }

    backoffice::BackOfficeOptions m_options;
    quint16 m_officePort = 0;
    QString m_reader = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

} // namespace tovira::faultTest
