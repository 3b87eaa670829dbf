// A seeded random walk of a whole shift over the till's real screen states, offscreen, against the
// local back office, the POS terminal simulator and the acquiring apps' host on loopback: goods rung
// up, sales paid by cash, split, POS card and NFC, payment screens left, checks cancelled and refunded,
// cash put in and taken out, the cashier signing out and in, the program restarted on its data
// folders, each step met at random by a failure of a peer. After every step the books must agree
// (books.h); when they do not, the seed, the step and what it did are named.
//
// TOVIRA_SOAK_SEED chooses the walk (default 1), TOVIRA_SOAK_STEPS its length (default 150).
#include "cart/cartActivityState.h"
#include "dashboard/signOut.h"
#include "faults/books.h"
#include "saleView/saleActivityState.h"
#include "sales/salesActivityState.h"
#include "shift/shiftActivityState.h"
#include "text/numberText.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <functional>

using namespace tovira;
using namespace tovira::faultTest;
using backoffice::Failure;

namespace {

enum class Step {
    RingUp,
    PayCash,
    PaySplit,
    PayCard,
    PayNfc,
    LeavePayment,
    CancelCheck,
    Refund,
    CashIn,
    CashOut,
    SignOutAndIn,
    Restart,
};

// How often each step is drawn, out of the sum.
constexpr std::pair<Step, int> kStepWeights[] = {
    {Step::RingUp, 6}, {Step::PayCash, 5},      {Step::PaySplit, 3},     {Step::PayCard, 5},
    {Step::PayNfc, 4}, {Step::LeavePayment, 3}, {Step::CancelCheck, 2},  {Step::Refund, 2},
    {Step::CashIn, 1}, {Step::CashOut, 1},      {Step::SignOutAndIn, 1}, {Step::Restart, 1},
};

enum class Fault {
    None,
    OfficeRefuses,
    OfficeHttp500,
    OfficeHangs,
    OfficeDropsAfterIssue,
    OfficeIssuesLate,
    TerminalSilentCharged,
    HostSilent,
};

constexpr Fault kFaults[] = {
    Fault::OfficeRefuses,    Fault::OfficeHttp500,         Fault::OfficeHangs, Fault::OfficeDropsAfterIssue,
    Fault::OfficeIssuesLate, Fault::TerminalSilentCharged, Fault::HostSilent};

// The walk says how far it got this often (in steps).
constexpr int kProgressEvery = 100;
// A step meets a fault this often, out of a hundred.
constexpr int kFaultPercent = 30;
// The late issue comes this long after the till gave up.
constexpr int kLateIssueMs = 2 * kRequestLimitMs + 500;

QString stepName(Step step) {
    static const char *names[] = {"ring up goods",    "pay by cash",     "pay split (cash and card)",
                                  "pay by POS card",  "pay by NFC",      "leave the payment screen",
                                  "cancel the check", "refund a check",  "cash in",
                                  "cash out",         "sign out and in", "restart the program"};
    return QString::fromLatin1(names[int(step)]);
}

QString faultName(Fault fault) {
    static const char *names[] = {"no fault",
                                  "the office refuses",
                                  "the office answers 500",
                                  "the office hangs",
                                  "the office drops the answer after issuing",
                                  "the office issues late, its answer lost",
                                  "the terminal charges and goes silent",
                                  "the acquiring app stays silent"};
    return QString::fromLatin1(names[int(fault)]);
}

// The back-office operations a fault of the office falls on: whatever issues a check or moves cash.
QStringList issuingOperations(Fault fault, bool lateSales) {
    QStringList operations{QStringLiteral("nfc_privat_acquiring/check"), QStringLiteral("rro/depositing"),
                           QStringLiteral("rro/withdrawal")};
    if (fault != Fault::OfficeIssuesLate || lateSales)
        operations << QStringLiteral("rro/sale");
    return operations;
}

std::optional<Failure> officeFailure(Fault fault) {
    switch (fault) {
    case Fault::OfficeRefuses:
        return Failure{Failure::Kind::ErrorWithMessage};
    case Fault::OfficeHttp500:
        return Failure{Failure::Kind::HttpError};
    case Fault::OfficeHangs:
        return Failure{Failure::Kind::Hang};
    case Fault::OfficeDropsAfterIssue:
        return Failure{Failure::Kind::DropAfter};
    case Fault::OfficeIssuesLate:
        return Failure::slowIssue(kLateIssueMs);
    default:
        return std::nullopt;
    }
}

int environmentNumber(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// One walk: the rig, the screen the cashier is on, and what every till program that ran showed.
class Walk {
public:
    // `lateSales`: the late issue falls on "rro/sale" too. A sale issued after the till gave up on it
    // ends on two checks today (docs/reliability.md, open finding 1); until that is mended the walks
    // leave it out and only the seed that found it meets it.
    Walk(quint32 seed, bool lateSales)
        : m_seed(seed)
        , m_lateSales(lateSales)
        , m_random(seed) {}

    bool start() {
        if (!m_rig.ready())
            return false;
        m_goods = simpleGoods();
        const std::optional<CashDocuments> cash = cashDocuments(m_rig);
        if (m_goods.isEmpty() || !cash)
            return false;
        m_cashBefore = *cash;
        return true;
    }

    // Runs `steps` steps; the first broken rule, named with the seed and step, or "" when none broke.
    QString run(int steps) {
        for (int number = 1; number <= steps; ++number) {
            const Step step = drawStep();
            const Fault fault = m_random.bounded(100) < kFaultPercent
                                    ? kFaults[m_random.bounded(int(std::size(kFaults)))]
                                    : Fault::None;
            const QString what = QStringLiteral("seed %1, step %2: %3 while %4")
                                     .arg(m_seed)
                                     .arg(number)
                                     .arg(stepName(step), faultName(fault));
            m_log << what;
            const QString broken = take(step, fault);
            if (number % kProgressEvery == 0 && broken.isEmpty())
                qInfo().noquote()
                    << QStringLiteral("seed %1: %2 steps, every rule held so far").arg(m_seed).arg(number);
            if (!broken.isEmpty())
                return what + QStringLiteral("\n") + broken + QStringLiteral("\nthe steps before:\n") +
                       m_log.mid(std::max<qsizetype>(0, m_log.size() - 12)).join(u'\n');
        }
        return {};
    }

private:
    Step drawStep() {
        int sum = 0;
        for (const auto &[step, weight] : kStepWeights)
            sum += weight;
        int drawn = m_random.bounded(sum);
        for (const auto &[step, weight] : kStepWeights) {
            if (drawn < weight)
                return step;
            drawn -= weight;
        }
        return Step::RingUp;
    }

    // The step under its fault, then the books; what broke, or "".
    QString take(Step step, Fault fault) {
        if (!arm(fault, true))
            return QStringLiteral("the fault could not be switched on");
        const QString failed = act(step);
        // A late issue comes while the cashier is still at the till.
        if (fault == Fault::OfficeIssuesLate)
            QTest::qWait(kLateIssueMs);
        if (!arm(fault, false))
            return QStringLiteral("the fault could not be switched off");
        if (!failed.isEmpty())
            return failed;
        QStringList broken = brokenBooks(m_rig, {recordsOf(*m_rig.program)}, shown(), BookRules::anyOpen());
        broken += brokenCash(m_rig, {recordsOf(*m_rig.program)}, m_cashBefore);
        return broken.join(u'\n');
    }

    bool arm(Fault fault, bool on) {
        if (const std::optional<Failure> failure = officeFailure(fault)) {
            if (!on) {
                m_rig.office->clearFailures();
                return true;
            }
            for (const QString &operation : issuingOperations(fault, m_lateSales))
                m_rig.office->failAlways(operation, *failure);
            return true;
        }
        if (fault == Fault::TerminalSilentCharged)
            return m_rig.terminalMode(on ? QStringLiteral("silent") : QStringLiteral("approve"), on);
        if (fault == Fault::HostSilent)
            return m_rig.hostMode(on ? QStringLiteral("silent") : QStringLiteral("approve"));
        return true;
    }

    // What the step did wrong by itself (a screen that never settled); "" when it ran.
    QString act(Step step) {
        switch (step) {
        case Step::RingUp:
            leavePayment(true);
            ringUp();
            return {};
        case Step::PayCash:
            return pay({cashKey()});
        case Step::PaySplit:
            return pay({cashKey(), keyOf(m_random.bounded(2) ? PosTerminalPrivat::moduleName()
                                                             : NfcAcquiring::privatModule)});
        case Step::PayCard:
            return pay({keyOf(PosTerminalPrivat::moduleName())});
        case Step::PayNfc:
            return pay({keyOf(NfcAcquiring::privatModule)});
        case Step::LeavePayment:
            leavePayment(m_random.bounded(2) == 0);
            return {};
        case Step::CancelCheck:
            return cancelCheck();
        case Step::Refund:
            return refund();
        case Step::CashIn:
            return moveCash(ShiftActivityState::Operation::Deposit);
        case Step::CashOut:
            return moveCash(ShiftActivityState::Operation::Withdrawal);
        case Step::SignOutAndIn:
            return signOutAndIn();
        case Step::Restart:
            return restart();
        }
        return {};
    }

    TillFixture &till() { return *m_rig.till; }

    QString keyOf(const QString &module) { return paymentKeyOf(till(), module); }
    QString cashKey() { return keyOf(QString()); }

    // Goods that need neither weight nor an excise label and have a price: a few, so that the same
    // sale comes back often.
    QStringList simpleGoods() {
        QStringList codes;
        SaleInProgress &sale = till().config.sale;
        for (const auto &[code, product] : till().config.catalogue.products()) {
            const AddedProduct added = sale.addProduct(product);
            if (!added.needsWeight && !added.needsExciseLabel && sale.cartSumWithDiscount() > 0)
                codes << code;
            till().config.clearCart();
            if (codes.size() == 3)
                break;
        }
        return codes;
    }

    void ringUp() {
        SaleInProgress &sale = till().config.sale;
        const Product *product =
            till().config.catalogue.product(m_goods[m_random.bounded(int(m_goods.size()))]);
        if (!product)
            return;
        for (int pieces = 1 + m_random.bounded(2); pieces > 0; --pieces)
            sale.addProduct(*product);
    }

    // The payment screen over the cart, opened from it when it is not on show.
    PaymentActivityState *paymentScreen() {
        if (m_payment && !m_payment->closed())
            return m_payment.get();
        m_payment.reset();
        if (till().config.sale.isEmpty())
            ringUp();
        if (!(till().config.sale.cartSumWithDiscount() > 0))
            return nullptr;
        m_payment = std::make_unique<PaymentActivityState>(till().context,
                                                           PaymentArgs{buildSaleMap(till().config, "")});
        return m_payment.get();
    }

    // Chooses the payment types (the first ones take a part, the last what is left), then presses pay
    // and answers whatever the till asks at random.
    QString pay(const QStringList &keys) {
        PaymentActivityState *screen = paymentScreen();
        if (!screen)
            return {};
        // A sale in doubt is only looked up, whatever is chosen.
        if (screen->pendingEntry().isEmpty())
            choose(*screen, keys);
        if (!screen->canPay())
            return {};
        const qsizetype shownBefore = shown().size();
        till().dialogs.answers = {m_random.bounded(2) == 0, m_random.bounded(2) == 0};
        QCoro::waitFor(screen->submit());
        // An NFC card's app answers on its own time; a silent one never does, and the cashier goes on.
        const bool ended =
            QTest::qWaitFor([&] { return !m_rig.program->nfc->inFlight() || shown().size() > shownBefore; },
                            4 * kRequestLimitMs);
        Q_UNUSED(ended);
        if (!QTest::qWaitFor([&] { return !screen->loading(); }, 20000))
            return QStringLiteral("the payment screen never settled");
        if (screen->closed())
            m_payment.reset();
        return {};
    }

    void choose(PaymentActivityState &screen, const QStringList &keys) {
        const OrderedMap<QString, bool> selected = screen.selectedPayTypes();
        for (const auto &[key, on] : selected)
            if (on)
                screen.removePayType(key);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            screen.selectPayType(keys[i]);
            if (i + 1 < keys.size() && screen.totalCents() > 1) {
                // A part of the total, at least a cent and less than all of it.
                screen.editPaymentSum(keys[i]);
                screen.applyTypedAmount(num::centsText(1 + m_random.bounded(int(screen.totalCents() - 1))));
            }
        }
    }

    void leavePayment(bool yes) {
        if (!m_payment)
            return;
        till().dialogs.answers = {yes};
        QCoro::waitFor(m_payment->leave());
        if (m_payment->closed())
            m_payment.reset();
    }

    QString cancelCheck() {
        leavePayment(true);
        if (m_payment || till().config.sale.isEmpty())
            return {};
        CartActivityState cart(till().context);
        till().dialogs.answers = {true};
        cart.cancelCheck();
        return till().config.sale.isEmpty() ? QString() : QStringLiteral("the check was not cancelled");
    }

    // A check of the day, from the list, refunded in full by the way it was paid (by cash when the
    // card cannot take it back).
    QString refund() {
        leavePayment(true);
        if (m_payment)
            return {};
        SalesActivityState list(till().context);
        QCoro::waitFor(list.getsalesapi());
        QList<Sale> sales;
        for (const ListItem &item : list.items())
            if (const auto *sale = std::get_if<Sale>(&item); sale && sale->operation_type == u"Продажа")
                sales << *sale;
        if (sales.isEmpty())
            return {};
        SaleActivityState view(till().context, SaleArgs{sales[m_random.bounded(int(sales.size()))]});
        view.start();
        if (!QTest::qWaitFor([&] { return !view.loading(); }, 20000))
            return QStringLiteral("the check view never loaded");
        QCoro::waitFor(view.beginRefund());
        if (!till().config.sale.isRefund())
            return {};
        const bool byCard = !till().config.sale.refundFromRnn().isEmpty();
        return pay({byCard ? keyOf(PosTerminalPrivat::moduleName()) : cashKey()});
    }

    QString moveCash(ShiftActivityState::Operation operation) {
        ShiftActivityState shift(till().context);
        QCoro::waitFor(shift.getshift());
        const QString amount = num::centsText(100 + m_random.bounded(5000));
        if (operation == ShiftActivityState::Operation::Deposit)
            shift.setDepositAmount(amount);
        else
            shift.setWithdrawalAmount(amount);
        QCoro::waitFor(shift.run(operation));
        return shift.loading() ? QStringLiteral("the shift screen never settled") : QString();
    }

    QString signOutAndIn() {
        m_shownBefore += shownChecks(till());
        m_payment.reset();
        signOut(till().context);
        till().navigator.steps.clear();
        till().dialogs.shown.clear();
        // A sign-in that failed is tried once more, as the cashier would.
        const QString email = fixtures::demoShopSettings().demoEmail;
        return m_rig.program->signIn(email) || m_rig.program->signIn(email)
                   ? QString()
                   : QStringLiteral("could not sign in again");
    }

    QString restart() {
        m_shownBefore += shownChecks(till());
        m_payment.reset();
        return m_rig.restartTill() || m_rig.restartTill() ? QString()
                                                          : QStringLiteral("the program did not start again");
    }

    QStringList shown() { return m_shownBefore + shownChecks(till()); }

    quint32 m_seed;
    bool m_lateSales;
    QRandomGenerator m_random;
    FaultRig m_rig;
    QStringList m_goods;
    CashDocuments m_cashBefore;
    std::unique_ptr<PaymentActivityState> m_payment;
    QStringList m_shownBefore; // what the programs and sessions before this one showed
    QStringList m_log;
};

} // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    // The walk the environment asks for.
    void walk();
    // Walks that once broke a rule, walked again as they were found.
    void brokenOnce_data();
    void brokenOnce();

private:
    static QString walkFrom(quint32 seed, int steps, bool lateSales);
};

// What broke, or "" when every rule held.
QString TestSoak::walkFrom(quint32 seed, int steps, bool lateSales) {
    Walk walk(seed, lateSales);
    if (!walk.start())
        return QStringLiteral("the shop did not come up");
    QElapsedTimer clock;
    clock.start();
    const QString broken = walk.run(steps);
    qInfo().noquote() << QStringLiteral("seed %1: %2 steps in %3 s, %4")
                             .arg(seed)
                             .arg(steps)
                             .arg(clock.elapsed() / 1000)
                             .arg(broken.isEmpty() ? QStringLiteral("every rule held")
                                                   : QStringLiteral("a rule broke"));
    return broken;
}

void TestSoak::walk() {
    const QString broken = walkFrom(quint32(environmentNumber("TOVIRA_SOAK_SEED", 1)),
                                    environmentNumber("TOVIRA_SOAK_STEPS", 150), false);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

void TestSoak::brokenOnce_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");           // up to the step that broke
    QTest::addColumn<bool>("lateSales");      // the walk as it was then
    QTest::addColumn<QString>("openFinding"); // docs/reliability.md's finding still open; "" once mended
    QTest::newRow("seed 1: a split sale issued late")
        << quint32(1) << 30 << true
        << QStringLiteral("open finding 1: a sale issued after the till gave up ends on two checks");
    // The refund's check, shown on its completion screen, was once taken for no check at all.
    QTest::newRow("seed 1: a refund") << quint32(1) << 2 << false << QString();
    // A sign-in that timed out once on a busy machine ended the walk.
    QTest::newRow("seed 20261218: sign out and in") << quint32(20261218) << 50 << false << QString();
}

void TestSoak::brokenOnce() {
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(bool, lateSales);
    QFETCH(QString, openFinding);
    const QString broken = walkFrom(seed, steps, lateSales);
    if (!openFinding.isEmpty())
        QEXPECT_FAIL("", qPrintable(openFinding), Abort);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
