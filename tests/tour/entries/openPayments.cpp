/*
 * Registers two pictures of the open payments screen, one with payments in doubt and one with
 * none. The filled entry writes one sale into the journal and two card requests into the ledger,
 * then puts a terminal into the context and shows the screen last, so the screen's state is built
 * with all of them in place. The empty entry shows the screen over the untouched journal and
 * ledger it is given.
 */
#include "common/saleSeams.h"
#include "openPayments/openPaymentsActivityState.h"
#include "sales/cardLedger.h"
#include "sales/saleJournal.h"
#include "tour/tourEntry.h"

#include <QTest>

namespace tovira {

namespace {

// Quantity times price has to give the total the sales below carry: 2 × 39.90 = 79.80.
const QString milk =
    QStringLiteral(R"([{"code":"42","product_name":"Молоко 2.5% 900 г","quantity":"2","price":"39.90"}])");
// 0.520 × 480.40 = 249.808, rounded to 249.81, which is also the 24981 cents of the card request.
const QString cheese =
    QStringLiteral(R"([{"code":"7","product_name":"Сир твердий","quantity":"0.520","price":"480.40"}])");

// Every value goes in as text: the amounts, the refund flag, and the products and payments, which
// are JSON arrays kept in strings.
SaleMap saleOf(const QString &id, const QString &products, const QString &total, const QString &payments) {
    return SaleMap{{QStringLiteral("sale_id"), id},
                   {QStringLiteral("register_no"), QStringLiteral("1")},
                   {QStringLiteral("cashier_name"), QStringLiteral("Олена Коваль")},
                   {QStringLiteral("total"), total},
                   {QStringLiteral("products"), products},
                   {QStringLiteral("payments"), payments},
                   {QStringLiteral("is_refund"), QStringLiteral("false")}};
}

// The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside `module` could not
// be taken for a place marker.
QString paidBy(const QString &module, const QString &value) {
    return QStringLiteral(R"([{"label":"Картка","pay_code":"1","module":"%1","value":"%2"}])")
        .arg(module, value);
}

// Three kinds of payment in doubt: a cash sale whose answer was lost, a card charged on the terminal
// with no check, and an NFC card whose app never answered.
void fillOpenPayments(SaleJournal &journal, CardLedger &cards) {
    // The three payments are ten minutes apart and all in the past: three hours ago, then 600 and
    // 1200 seconds later.
    const QDateTime morning = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    // The sale is begun and nothing more is written about it, which leaves it without an answer.
    journal.begin(saleOf(QStringLiteral("s-cash"), milk, QStringLiteral("79.80"),
                         QStringLiteral(R"([{"label":"Готівка","pay_code":"0","value":"79.80"}])")),
                  morning);
    // The amount stands here twice, as 24981 cents and as "249.81" in the sale, and the two must
    // agree. The reference is empty because the approval below brings it.
    const auto charged = cards.request(
        CardRequest{.saleId = QStringLiteral("s-card"),
                    .module = QStringLiteral("pos_terminal_privat"),
                    .cents = 24981,
                    .isRefund = false,
                    .reference = QString(),
                    .cashier = QStringLiteral("Олена Коваль"),
                    .sale = saleOf(QStringLiteral("s-card"), cheese, QStringLiteral("249.81"),
                                   paidBy(QStringLiteral("pos_terminal_privat"), QStringLiteral("249.81")))},
        morning.addSecs(600));
    // On a failure QVERIFY leaves this function, so `charged` is not dereferenced when it is
    // empty. The calling entry still runs on.
    QVERIFY(charged);
    // Approved with no check recorded afterwards: the row for a paid card whose check was not
    // issued, with this number as its RRN.
    QVERIFY(cards.approve(charged->id, QStringLiteral("634923266831"), {}));
    // Unlike the terminal's request, this one has its reference from the start, and the picture
    // expects it as the invoice number.
    const auto unanswered = cards.request(
        CardRequest{.saleId = QStringLiteral("s-nfc"),
                    .module = QStringLiteral("nfc_mono_acquiring"),
                    .cents = 7980,
                    .isRefund = false,
                    .reference = QStringLiteral("3f9a61c2d04be718"),
                    .cashier = QStringLiteral("Олена Коваль"),
                    .sale = saleOf(QStringLiteral("s-nfc"), milk, QStringLiteral("79.80"),
                                   paidBy(QStringLiteral("nfc_mono_acquiring"), QStringLiteral("79.80")))},
        morning.addSecs(1200));
    QVERIFY(unanswered);
    QVERIFY(cards.markUnanswered(unanswered->id, QStringLiteral("Застосунок оплати не відповів")));
}

// The shop's terminal as the list sees it: it can give an approval back.
class RefundingTerminal final : public AcquiringFlows {
public:
    // The NFC module gets false here, and through takes() in refundsOnDevice() too, so this
    // terminal offers its refund for the s-card payment alone.
    bool takes(const QString &module) const override { return module == u"pos_terminal_privat"; }
    bool refundsOnDevice(const QString &module) const override { return takes(module); }
    // The name goes before the reference in the expected text "RRN 634923266831"; other modules
    // keep the base class's name.
    QString referenceName(const QString &module) const override {
        return takes(module) ? QStringLiteral("RRN") : AcquiringFlows::referenceName(module);
    }
    // Ends without a check for whatever sale it is given. The entry takes its picture without
    // starting a payment.
    QCoro::Task<std::optional<Check>> pay(QString, SaleMap) override { co_return std::nullopt; }
};

} // namespace

static const TourEntries entries{
    {"money-open",
     [](TourStage &stage) {
         // Static, because the context keeps a pointer to it and the picture is taken after this
         // lambda has returned.
         static RefundingTerminal terminal;
         fillOpenPayments(*stage.context.saleJournal, *stage.context.cardLedger);
         stage.context.acquiring = &terminal;
         stage.show(ScreenId::OpenPayments);
     },
     {.shows = {"Незавершені оплати", "Продаж без відповіді сервера", "Сума: 79.80 грн", "Перевірити",
                "Картку оплачено, чек не видано", "RRN 634923266831", "Видати чек", "Повернути на терміналі",
                "Банк не відповів на оплату карткою", "Рахунок 3f9a61c2d04be718",
                "Оплату знайдено в звіті терміналу", "Оплати немає"},
      .hides = {"Незавершених оплат немає"}}},
    {"money-open-empty",
     [](TourStage &stage) { stage.show(ScreenId::OpenPayments); },
     {.shows = {"Незавершені оплати", "Незавершених оплат немає"}}},
};

} // namespace tovira
