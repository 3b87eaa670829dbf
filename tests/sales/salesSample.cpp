/*
 * Builds a sales history answer as JSON text, with a status and a list of made-up checks. One
 * seeded generator is passed by reference through every helper, so each value depends on all the
 * draws made before it. Adding, removing or reordering a draw changes everything that follows for
 * the same seed. Amounts stay whole cents until they are written out, which keeps the figures of a
 * check consistent with its payment.
 */
#include "sales/salesSample.h"

#include "text/jsonText.h"

#include <QString>
#include <array>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <random>
#include <string_view>

namespace tovira::sample {

namespace {

namespace bj = boost::json;

constexpr std::array<std::string_view, 12> customers{
    "Іван Петренко",   "Олена Коваль",   "Марія Шевченко",   "Петро Бондаренко",
    "Ганна Ткаченко",  "Юрій Кравченко", "Світлана Мельник", "Андрій Олійник",
    "Наталія Лисенко", "Ґрета Їжакевич", "Євген Поліщук",    "Тарас Гнатюк",
};

constexpr std::array<std::string_view, 4> comments{"", "", "", "Доставка до 18:00, дзвонити за годину"};

// Pass it by reference: a copy would repeat the same sequence in the caller and the callee.
struct Random {
    std::mt19937 engine;

    // Both ends are included, and low must not exceed high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
    // A draw of 0 to 99 is compared, so chance(30) holds for 0 to 29, chance(0) never and
    // chance(100) always.
    bool chance(int percent) { return between(0, 99) < percent; }
    // The list must not be empty, since its size is the divisor.
    template <typename List> std::string_view pick(const List &list) { return list[engine() % list.size()]; }
};

// Splits whole cents without floating point: 1205 gives "12.05", the padding keeping the zero.
// Expects an amount that is not negative.
std::string money(int cents) {
    const QString text = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    return text.toStdString();
}

// Text rather than a number, so leading zeros survive and the length is exactly count.
std::string digits(Random &random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += char('0' + random.between(0, 9));
    return text;
}

std::string guid(Random &random) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const int group : {8, 4, 4, 4, 12}) {
        // The text is empty only before the first group, so no dash leads.
        if (!text.empty())
            text += '-';
        for (int i = 0; i < group; ++i)
            text += hex[random.between(0, 15)];
    }
    return text;
}

// Takes seconds since midnight, below 86400 to stay a valid time: 28805 gives 08:00:05.
std::string timeOfDay(int second) {
    const QString text = QStringLiteral("2024-05-14 %1:%2:%3")
                             .arg(second / 3600, 2, 10, QLatin1Char('0'))
                             .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(second % 60, 2, 10, QLatin1Char('0'));
    return text.toStdString();
}

// The payments of a check as the payment screen sent them, kept by the back office as JSON text.
std::string paymentsText(Random &random, int cents) {
    bj::array payments;
    const bool byCard = random.chance(45);
    bj::object payment;
    payment["label"] = byCard ? "Картка" : "Готівка";
    payment["fiscal"] = byCard ? "1" : "0";
    payment["pay_code"] = byCard ? "4" : "0";
    payment["module"] = byCard ? "pos_terminal_privat" : "";
    payment["value"] = money(cents);
    // Cash is rounded up to the next multiple of 50.00 strictly above the sum: 93.90 is paid with
    // 100.00 and leaves 6.10, and exactly 50.00 is also paid with 100.00. Change is therefore
    // never zero.
    const int handed = byCard ? cents : (cents / 5000 + 1) * 5000;
    payment["provided"] = byCard ? "" : money(handed);
    payment["remains"] = byCard ? "" : money(handed - cents);
    if (byCard) {
        payment["acquiretransid"] = digits(random, 12);
        payment["epzdetails"] = "5168****" + digits(random, 4);
        payment["authcd"] = digits(random, 6);
    }
    payments.emplace_back(std::move(payment));
    // The result is a string, so in the answer the payments are JSON inside a JSON string and need
    // a second parse.
    return json::write(payments, json::KeyOrder::AsStored);
}

void putCustomer(bj::object &check, Random &random) {
    if (random.chance(30)) {
        check["customer_u_id"] = std::to_string(random.between(1, 900));
        check["name"] = random.pick(customers);
        check["phone"] = "+38067" + digits(random, 7);
    } else {
        // The keys stay present with null, so a check without a customer has the same fields as
        // one with.
        check["customer_u_id"] = nullptr;
        check["name"] = nullptr;
        check["phone"] = nullptr;
    }
}

void putFigures(bj::object &check, Random &random, int cents) {
    // The discount is a tenth of the final sum, rounded down and added on top, so subtotal less
    // discount equals sum to the cent: 100.00 gives a subtotal of 110.00 and a discount of 10.00.
    const int discount = random.chance(20) ? cents / 10 : 0;
    check["subtotal"] = money(cents + discount);
    check["discount"] = money(discount);
    check["percentage"] = discount ? "10" : "0";
    check["sum"] = money(cents);
    for (const char *key : {"cash", "card", "check", "voucher", "store_credit", "paytm"})
        check[key] = "0.00";
}

void putRefund(bj::object &check, Random &random, bool refund) {
    // A sale carries false or null with equal chance, so a reader has to take both as no refund.
    // The bj::value wrappers give the branches one common type.
    check["is_refund"] = refund ? bj::value(true) : random.chance(50) ? bj::value(false) : bj::value(nullptr);
    check["refund_from"] = refund ? guid(random) : "";
    check["refund_from_fiscal"] = refund ? digits(random, 10) : "";
    check["pay_later"] = "0.00";
    check["other"] = "0.00";
    check["change"] = "0.00";
}

void putRecordKeeping(bj::object &check, Random &random, int index) {
    check["store_u_id"] = "517";
    check["status"] = "1";
    check["created_by"] = "7";
    check["modified_by"] = "7";
    // Checks are 8 seconds apart from 08:00:00, and the jitter of at most 5 keeps times rising
    // with the index. Index 4999 falls at 19:06:32 to 19:06:37.
    check["created"] = timeOfDay(8 * 3600 + index * 40000 / 5000 + random.between(0, 5));
    check["modified_date_time"] = check["created"];
    check["rro_shift"] = "3120";
}

void putFiscal(bj::object &check, Random &random, const std::string &id) {
    // About 15 checks in 100 get an empty ordertaxnum.
    const bool fiscal = random.chance(85);
    check["ordertaxnum"] = fiscal ? digits(random, 10) : "";
    check["numfiscal"] = "4000123456";
    check["cashdesknum"] = "1";
    check["prro_result_if_error"] = nullptr;
    check["local_link"] = "https://check.tovira.ua/c/" + id;
    check["local_link_qr_base64"] = "";
}

bj::object historyCheck(Random &random, int index) {
    const std::string id = std::to_string(880000 + index);
    // Refund and amount are drawn once here and handed on, so the refund fields agree with
    // operation_type, and the figures with the payment. Amounts run from 9.50 to 2500.00.
    const bool refund = random.chance(4);
    const int cents = random.between(950, 250000);
    bj::object check;
    check["id"] = id;
    putCustomer(check, random);
    putFigures(check, random, cents);
    putRefund(check, random, refund);
    check["comment"] = random.pick(comments);
    putRecordKeeping(check, random, index);
    check["operation_type"] = refund ? "Возврат" : "Продажа";
    check["cat"] = nullptr;
    check["ticket_id"] = nullptr;
    check["partner_id"] = nullptr;
    check["paytype"] = "";
    check["payments"] = paymentsText(random, cents);
    check["user"] = "Олена Коваль";
    check["offline"] = "0";
    putFiscal(check, random, id);
    check["guid"] = guid(random);
    return check;
}

} // namespace

// The same seed with a larger count begins with the same checks, as each is drawn in turn. The
// count must not be negative, because it is converted to an unsigned size for reserve.
QByteArray salesAnswer(int count, quint32 seed) {
    Random random{std::mt19937(seed)};
    bj::array checks;
    checks.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        checks.emplace_back(historyCheck(random, i));
    bj::object answer;
    answer["status"] = "ok";
    answer["data"] = std::move(checks);
    return QByteArray::fromStdString(json::write(answer, json::KeyOrder::AsStored));
}

} // namespace tovira::sample
