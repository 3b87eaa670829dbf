// A long shift: SALES sales in a row (500 unless given) on the real screens, offscreen, against the
// local back office started for the run. Each sale rings up bread on the dashboard, opens the cart,
// pays in cash and starts the next sale with "Новий чек". Reported per sale: the time from the press
// of "Сплатити" to the sale's request reaching the back office (taken by a relay on a thread of its
// own), the whole sale, the memory of the process (resident set and heap in use, the back office being
// another process) and the screens on the stack.
//
//   bench_longShift [SALES]
#include "api/toviraApi.h"
#include "arrivalRelay.h"
#include "cart/cartActivityState.h"
#include "common/appContext.h"
#include "common/shell.h"
#include "complete/completeActivityState.h"
#include "config/config.h"
#include "dashboard/dashBoardActivityState.h"
#include "payment/paymentActivityState.h"
#include "platform/connectivity.h"
#include "platform/preferences.h"
#include "platform/urlLauncher.h"
#include "sales/saleJournal.h"
#include "screens.h"
#include "settings/settings.h"
#include "support/quickItems.h"

#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <algorithm>
#include <malloc.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;

namespace {

constexpr int waitMs = 30000;
const QString wheat = QStringLiteral("Хліб «Український» 750 г");
const QString rye = QStringLiteral("Хліб житній «Бородинський» 400 г");

struct Memory {
    double residentMb = 0;
    double heapMb = 0;
};

Memory memoryNow() {
    Memory memory;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            memory.residentMb = fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6;
    }
    const struct mallinfo2 heap = mallinfo2();
    memory.heapMb = double(heap.uordblks + heap.hblkhd) / 1e6;
    return memory;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The local back office as a process of its own, on a free loopback port with a new database.
class BackOffice {
public:
    explicit BackOffice(const QString &folder) {
        // Its console says what went wrong; a line for every request would only slow the run.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("tovira.backoffice.info=false"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TOVIRA_BACKOFFICE),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                         folder + QStringLiteral("/office.sqlite")});
    }
    ~BackOffice() {
        m_process.kill();
        m_process.waitForFinished();
    }

    // The port it listens on, read from its first line ("listening on http://127.0.0.1:PORT"); 0 when
    // it did not start.
    quint16 port() {
        while (m_process.waitForReadyRead(waitMs)) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (!line.startsWith("listening on "))
                    continue;
                // Whatever it prints later is read and dropped, so that it never waits on a full pipe.
                QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                                 [this] { m_process.readAllStandardOutput(); });
                return quint16(QUrl(QString::fromLatin1(line.mid(13))).port());
            }
        }
        return 0;
    }

private:
    QProcess m_process;
};

// The compiled settings with every host on the relay and the card terminal on loopback, where nothing
// answers: the run dials nothing else.
Settings settingsFor(quint16 relayPort) {
    Settings settings = Settings::load();
    const QUrl relay(QStringLiteral("http://127.0.0.1:%1").arg(relayPort));
    settings.apiBase = settings.cabinetUrl = settings.imageHost = settings.stockBase = settings.chatHost =
        relay;
    settings.terminalHost = QStringLiteral("127.0.0.1");
    settings.printer.clear();
    return settings;
}

struct Failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The till of the run: the program's state, a signed-in cashier, the real main window and screens.
class Till {
public:
    explicit Till(const Settings &own, const QString &folder)
        : m_settings(own)
        , m_journal(folder + QStringLiteral("/sales")) {
        m_config.setPrefs(&m_preferences);
    }
    ~Till() {
        m_shell.reset();
        m_api.close();
    }

    void open() {
        const QString signedIn =
            QCoro::waitFor(m_api.login(m_preferences, m_settings.demoEmail, m_settings.demoPassword));
        if (signedIn != u"1")
            throw Failed("the demo cashier could not sign in");
        m_shell.emplace(m_engine);
        QString errors;
        if (!m_shell->load(errors))
            throw Failed(errors.toStdString());
        m_context.emplace(AppContext{m_config, m_api, m_settings, &m_preferences, m_connectivity,
                                     m_urlLauncher, m_shell->navigator(), m_shell->dialogs()});
        m_context->saleJournal = &m_journal;
        m_shell->attach(m_screens, *m_context);
        if (!QTest::qWaitForWindowExposed(m_shell->window()))
            throw Failed("the main window was not shown");
        m_shell->navigator().replaceAll(ScreenId::Start);
        waitFor<DashBoardActivityState>();
        waitUntil([this] { return !m_config.session.cashierName().isEmpty() && product(rye); },
                  "the dashboard's user and goods");
    }

    // Rings up bread on the dashboard, pays in cash in the amount proposed and starts the next sale;
    // the time from the press of "Сплатити" to the request reaching the back office, in ms.
    double sell(ArrivalRelay &relay) {
        ringUp({wheat, rye, wheat});
        waitUntil([this] { return text(QStringLiteral("cartButton")) == u"93.90 грн"; }, "the cart's total");
        tap(QStringLiteral("cartButton"));
        waitFor<CartActivityState>();
        tap(QStringLiteral("payButton"));
        waitFor<PaymentActivityState>();
        tap(QStringLiteral("payTypeCard_1"));
        waitUntil([this] { return text(QStringLiteral("payButton")) == u"Сплатити 93.90"; },
                  "the pay button");

        relay.expect();
        settle();
        QQuickItem &pay = visible(QStringLiteral("payButton"));
        const std::int64_t pressed = ArrivalRelay::steadyNanoseconds();
        test::clickCentre(window(), pay);
        waitUntil([&relay] { return relay.arrival() != 0; }, "the sale reaching the back office");
        const double toOffice = double(relay.arrival() - pressed) / 1e6;

        waitFor<CompleteActivityState>();
        tap(QStringLiteral("newCheckButton"));
        waitFor<DashBoardActivityState>();
        // The screens that left go once the stack is still.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return toOffice;
    }

    int screens() { return m_shell->navigator().depth(); }

private:
    QQuickWindow *window() { return m_shell->window(); }
    QQuickItem *top() { return m_shell->navigator().currentView(); }

    template <class Predicate> void waitUntil(Predicate done, const char *what) {
        if (!QTest::qWaitFor(done, waitMs))
            throw Failed(std::string(what) + " did not come within 30 s");
    }

    template <class State> State *topState() {
        QQuickItem *view = top();
        return view ? qobject_cast<State *>(view->property("state").value<QObject *>()) : nullptr;
    }

    // The screen of `State` on top, settled, its progress overlay gone.
    template <class State> void waitFor() {
        waitUntil([this] { return topState<State>() != nullptr; }, State::staticMetaObject.className());
        waitUntil([this] { return !m_shell->stack()->property("busy").toBool(); }, "the stack at rest");
        if (QObject *overlay = top()->findChild<QObject *>(QStringLiteral("progressOverlay")))
            waitUntil([overlay] { return !overlay->property("visible").toBool(); },
                      "the progress overlay gone");
    }

    // Rows made by the last change are placed at the next polish; a tap before it lands elsewhere.
    void settle() {
        if (!QQuickTest::qWaitForPolish(window()))
            throw Failed("the window was not polished");
    }

    QQuickItem &visible(const QString &objectName) {
        waitUntil(
            [&] {
                QQuickItem *found = test::findItem(top(), objectName);
                return found && found->isVisible();
            },
            "a visible item");
        return *test::findItem(top(), objectName);
    }

    void tap(const QString &objectName) {
        settle();
        test::clickCentre(window(), visible(objectName));
    }

    QString text(const QString &objectName) {
        QQuickItem *found = test::findItem(top(), objectName);
        return found ? found->property("text").toString() : QString();
    }

    const Product *product(const QString &name) const {
        for (const auto &[code, product] : m_config.catalogue.products())
            if (product.name == name)
                return &product;
        return nullptr;
    }

    void ringUp(const QStringList &names) {
        tap(QStringLiteral("searchField"));
        waitUntil([this] { return test::findItem(top(), QStringLiteral("searchField"))->hasActiveFocus(); },
                  "the search field's focus");
        for (const QChar character : QStringLiteral("хліб"))
            QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(character), Qt::NoModifier);
        for (const QString &name : names)
            tap(QStringLiteral("productTile_") + product(name)->code);
    }

    Settings m_settings;
    Config m_config;
    ToviraAPI m_api{m_settings};
    MemoryPreferences m_preferences;
    FakeConnectivity m_connectivity;
    RecordingUrlLauncher m_urlLauncher;
    SaleJournal m_journal;
    QQmlEngine m_engine;
    ScreenRegistry m_screens = productionScreens();
    std::optional<AppContext> m_context;
    std::optional<Shell> m_shell;
};

struct SaleFigures {
    double toOfficeMs;
    double saleMs;
    Memory memory;
    int screens;
};

void report(QTextStream &out, int sale, const SaleFigures &figures) {
    out << "sale " << sale << ": press to back office " << QString::number(figures.toOfficeMs, 'f', 2)
        << " ms, whole sale " << QString::number(figures.saleMs, 'f', 0) << " ms, resident "
        << QString::number(figures.memory.residentMb, 'f', 1) << " MB, heap "
        << QString::number(figures.memory.heapMb, 'f', 1) << " MB, screens " << figures.screens << Qt::endl;
}

double share(double later, double first) {
    return first > 0 ? 100.0 * (later - first) / first : 0;
}

void summarise(QTextStream &out, const std::vector<SaleFigures> &sales) {
    const size_t window = std::min<size_t>(50, sales.size());
    std::vector<double> early, late;
    for (size_t i = 0; i < window; ++i) {
        early.push_back(sales[i].toOfficeMs);
        late.push_back(sales[sales.size() - window + i].toOfficeMs);
    }
    const SaleFigures &first = sales.front(), &last = sales.back();
    const double earlyMedian = median(early), lateMedian = median(late);
    out << "press to back office: first sale " << QString::number(first.toOfficeMs, 'f', 2)
        << " ms, median of the first " << window << " " << QString::number(earlyMedian, 'f', 2)
        << " ms, median of the last " << window << " " << QString::number(lateMedian, 'f', 2) << " ms ("
        << QString::number(share(lateMedian, earlyMedian), 'f', 1) << " %)" << Qt::endl;
    out << "resident: after sale 1 " << QString::number(first.memory.residentMb, 'f', 1) << " MB, after sale "
        << sales.size() << " " << QString::number(last.memory.residentMb, 'f', 1) << " MB ("
        << QString::number(share(last.memory.residentMb, first.memory.residentMb), 'f', 1) << " %)"
        << Qt::endl;
    out << "heap in use: after sale 1 " << QString::number(first.memory.heapMb, 'f', 1) << " MB, after sale "
        << sales.size() << " " << QString::number(last.memory.heapMb, 'f', 1) << " MB ("
        << QString::number(share(last.memory.heapMb, first.memory.heapMb), 'f', 1) << " %)" << Qt::endl;
    out << "screens on the stack after the last sale: " << last.screens << Qt::endl;
}

int run(int sales, QTextStream &out) {
    QTemporaryDir folder;
    if (!folder.isValid())
        throw Failed("no temporary folder");
    BackOffice office(folder.path());
    const quint16 officePort = office.port();
    if (officePort == 0)
        throw Failed("the back office did not start");
    ArrivalRelay relay(officePort, QByteArrayLiteral("/rro/sale?"));
    const quint16 relayPort = relay.open();
    if (relayPort == 0)
        throw Failed("the relay cannot listen");

    Till till(settingsFor(relayPort), folder.path());
    till.open();
    std::vector<SaleFigures> figures;
    for (int sale = 1; sale <= sales; ++sale) {
        const std::int64_t started = ArrivalRelay::steadyNanoseconds();
        double toOffice = 0;
        try {
            toOffice = till.sell(relay);
        } catch (const Failed &failure) {
            throw Failed("sale " + std::to_string(sale) + ": " + failure.what());
        }
        figures.push_back({toOffice, double(ArrivalRelay::steadyNanoseconds() - started) / 1e6, memoryNow(),
                           till.screens()});
        if (sale == 1 || sale % 50 == 0 || sale == sales)
            report(out, sale, figures.back());
    }
    summarise(out, figures);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tovira"));
    QGuiApplication::setApplicationName(QStringLiteral("tovira-bench"));
    QTextStream out(stdout);
    const int sales = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    if (sales < 1) {
        QTextStream(stderr) << "usage: bench_longShift [SALES]" << Qt::endl;
        return 2;
    }
    try {
        return run(sales, out);
    } catch (const Failed &failure) {
        QTextStream(stderr) << "bench_longShift: " << failure.what() << Qt::endl;
        return 1;
    }
}
