/*
 * Builds a catalogue answer as JSON text from fixed word lists and a seeded random generator.
 * catalogueAnswer writes the envelope and the commas between goods, writeProduct picks the values
 * of one product, and Writer turns them into the members of one object. All random choices draw
 * from the same generator in sequence, so adding, dropping or moving a single draw changes the
 * goods that follow it. Tests that rely on a seed then see another catalogue.
 */
#include "catalogue/productsSample.h"

#include <array>
#include <random>
#include <string_view>

namespace tovira::sample {

namespace {

// One sort of goods. weighed decides the unit, the is_weight flag and whether the name gets a pack
// size. The views point at string literals, so they stay valid for the whole run.
struct Kind {
    std::string_view name;
    std::string_view uktzed;
    bool weighed;
    int taxGroup; // 1 VAT 20%, 2 VAT 7%, 3 no VAT, 4 VAT 20% + excise
};

// The position in this list is the category: writeProduct sends index + 1 as categoryId, so the
// first entry is category "1" and the last "48". Inserting or reordering entries renumbers the
// categories. With fewer entries than the declared size the rest would be blank kinds, which could
// still be picked.
constexpr std::array<Kind, 48> kinds{{
    {"Молоко", "0401", false, 1},
    {"Кефір", "0403", false, 1},
    {"Йогурт", "0403", false, 1},
    {"Сир твердий", "0406", true, 1},
    {"Масло вершкове", "0405", false, 1},
    {"Сметана", "0403", false, 1},
    {"Хліб", "1905", false, 1},
    {"Батон", "1905", false, 1},
    {"Ковбаса варена", "1601", true, 1},
    {"Сосиски", "1601", true, 1},
    {"Шинка", "1602", true, 1},
    {"Кава мелена", "0901", false, 1},
    {"Кава в зернах", "0901", false, 1},
    {"Чай чорний", "0902", false, 1},
    {"Чай зелений", "0902", false, 1},
    {"Цукор", "1701", false, 1},
    {"Борошно пшеничне", "1101", false, 1},
    {"Рис", "1006", false, 1},
    {"Гречка", "1008", false, 1},
    {"Макарони", "1902", false, 1},
    {"Олія соняшникова", "1512", false, 1},
    {"Вода мінеральна", "2201", false, 1},
    {"Сік", "2009", false, 1},
    {"Пиво", "2203", false, 4},
    {"Горілка", "2208", false, 4},
    {"Вино сухе", "2204", false, 4},
    {"Шоколад", "1806", false, 1},
    {"Цукерки", "1704", true, 1},
    {"Печиво", "1905", false, 1},
    {"Вафлі", "1905", false, 1},
    {"Чипси", "2005", false, 1},
    {"Кетчуп", "2103", false, 1},
    {"Майонез", "2103", false, 1},
    {"Яйця курячі", "0407", false, 1},
    {"Філе куряче", "0207", true, 1},
    {"Свинина шия", "0203", true, 1},
    {"Яблука", "0808", true, 3},
    {"Банани", "0803", true, 3},
    {"Картопля", "0701", true, 3},
    {"Цибуля ріпчаста", "0703", true, 3},
    {"Помідори", "0702", true, 3},
    {"Огірки", "0707", true, 3},
    {"Мило рідке", "3401", false, 1},
    {"Шампунь", "3305", false, 1},
    {"Зубна паста", "3306", false, 1},
    {"Пральний порошок", "3402", false, 1},
    {"Ліки від застуди", "3004", false, 2},
    {"Корм для котів", "2309", false, 1},
}};

constexpr std::array<std::string_view, 32> brands{
    "Галичина",
    "Яготинське",
    "Президент",
    "Білоцерківське",
    "Київхліб",
    "Кулиничі",
    "Глобино",
    "Ферма",
    "Своя лінія",
    "Повна чаша",
    "Рошен",
    "Світоч",
    "Корона",
    "Моршинська",
    "Оболонь",
    "Чумак",
    "Торчин",
    "Щедро",
    "Олейна",
    "Якобс",
    "Лавацца",
    "Ахмад",
    "Хортиця",
    "Немирофф",
    "Львівське",
    "Сандора",
    "Наш Край",
    "Добриня",
    "Ґаздиня",
    "Білий Їжак",
    "Житомирські ласощі",
    "Єгипетська долина",
};

// Entries here and in packs are read through data() alone, up to the terminating zero, so each has
// to be a whole string literal and not a part of one.
constexpr std::array<std::string_view, 16> traits{
    "класичний",     "нежирний", "домашній",    "з родзинками", "органічний", "преміум",
    "вершковий",     "гострий",  "особливий",   "з горіхами",   "без цукру",  "традиційний",
    "пастеризоване", "ніжний",   "фермерський", "ароматний",
};

constexpr std::array<std::string_view, 12> packs{
    "900 г",      "1 л",         "0,5 л", "200 г", "1 кг",  "400 г",
    "2,5% 870 г", "3,2% 900 мл", "10 шт", "250 г", "1,5 л", "75 г",
};

constexpr std::array<std::string_view, 5> descriptions{
    "Зберігати при температурі від +2 до +6 °C",
    "Виробник: ТОВ «Добробут», Україна",
    "Акційна ціна до кінця місяця",
    "Товар тижня",
    "Містить глютен; може містити сліди горіхів",
};

struct Unit {
    std::string_view id, name, code;
};
constexpr Unit piece{"1", "шт", "2009"};
constexpr Unit kilogram{"2", "кг", "0301"};

// Writes flat JSON objects into a buffer owned by the caller, which has to outlive the writer.
// Between begin() and end() each call adds one member, for example
// {"code":"100000","excise_labels":null}. Numbers and flags go out as strings as well. Commas
// between objects are left to the caller.
class Writer {
public:
    explicit Writer(QByteArray &out)
        : m_out(out) {}

    void text(std::string_view key, std::string_view value) {
        member(key);
        m_out += '"';
        // Only quotes and backslashes are escaped, so values must hold no control characters.
        // Going byte by byte does not harm Cyrillic text, because no byte of a multi-byte UTF-8
        // character equals either of the two.
        for (const char c : value) {
            if (c == '"' || c == '\\')
                m_out += '\\';
            m_out += c;
        }
        m_out += '"';
    }
    void text(std::string_view key, const QByteArray &value) {
        text(key, std::string_view(value.constData(), std::size_t(value.size())));
    }
    // Without this overload a plain literal would be ambiguous, as it converts equally well to a
    // string_view and to a QByteArray.
    void text(std::string_view key, const char *value) { text(key, std::string_view(value)); }
    void null(std::string_view key) {
        member(key);
        m_out += "null";
    }
    void begin() {
        m_out += '{';
        // Makes the next member the first of its object, so one writer can serve many objects in
        // turn.
        m_first = true;
    }
    void end() { m_out += '}'; }

private:
    void member(std::string_view key) {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out.append(key.data(), qsizetype(key.size()));
        m_out += "\":";
    }

    QByteArray &m_out;
    bool m_first = true;
};

QByteArray number(qint64 value) {
    return QByteArray::number(value);
}

// Money as the back office writes it: two decimals.
QByteArray money(int cents) {
    // The padding keeps the cents at two digits: 1205 gives "12.05". The amount must not be
    // negative, or the remainder would carry its own minus sign.
    return QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100).rightJustified(2, '0');
}

// The check digit weights the twelve digits 1, 3, 1, 3 and so on, and fills the sum up to a
// multiple of ten. For 482000000001 the sum is 4 + 24 + 2 + 3 = 33, so the digit is 7. The outer %
// 10 turns a 10 into 0 when the sum already ends in 0.
QByteArray ean13(std::mt19937 &random) {
    QByteArray digits =
        "482" +
        QByteArray::number(std::uniform_int_distribution<int>(0, 999999999)(random)).rightJustified(9, '0');
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    return digits + char('0' + (10 - sum % 10) % 10);
}

QByteArray dateTime(std::mt19937 &random) {
    const auto pick = [&random](int low, int high) {
        return QByteArray::number(std::uniform_int_distribution<int>(low, high)(random))
            .rightJustified(2, '0');
    };
    const QByteArray micros = QByteArray::number(std::uniform_int_distribution<int>(0, 999999)(random));
    // Days stop at 28 so that each date exists in every month, February included.
    return pick(2021, 2024) + '-' + pick(1, 12) + '-' + pick(1, 28) + ' ' + pick(0, 23) + ':' + pick(0, 59) +
           ':' + pick(0, 59) + '.' + micros.rightJustified(6, '0') + "+02";
}

// A supplier's article: two letters and six digits.
QByteArray article(std::mt19937 &random) {
    QByteArray text;
    text += char('A' + random() % 26);
    text += char('A' + random() % 26);
    return text + '-' +
           QByteArray::number(std::uniform_int_distribution<int>(0, 999999)(random)).rightJustified(6, '0');
}

QByteArray pictureName(std::mt19937 &random) {
    static constexpr char hex[] = "0123456789abcdef";
    QByteArray name = "products/517/";
    for (int i = 0; i < 12; ++i)
        name += hex[random() % 16];
    return name + ".jpg";
}

void writeProduct(Writer &w, int index, std::mt19937 &random) {
    // The remainder runs from 0 to 99, so chance(60) is true for 0 to 59.
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    const auto pickOf = [&random](const auto &list) { return list[random() % list.size()]; };
    const auto kindIndex = random() % kinds.size();
    const Kind &kind = kinds[kindIndex];
    const Unit &unit = kind.weighed ? kilogram : piece;

    const std::string_view brand = pickOf(brands);
    QByteArray name = QByteArray(kind.name.data(), qsizetype(kind.name.size())) + " «" +
                      QByteArray(brand.data(), qsizetype(brand.size())) + "»";
    if (chance(60))
        name += ' ' + QByteArray(pickOf(traits).data());
    // Weighed goods have no pack size in the name, since they are sold by the kilogram.
    if (!kind.weighed)
        name += ' ' + QByteArray(pickOf(packs).data());
    // The draw is cut to whole tens of cents and sometimes gets a 9 at the end: 1234 becomes 12.30
    // or 12.39. Prices therefore run from 0.90 to 999.99.
    const int priceCents =
        std::uniform_int_distribution<int>(99, 99999)(random) / 10 * 10 + (chance(40) ? 9 : 0);
    const bool tracked = chance(60);
    const int stock = std::uniform_int_distribution<int>(0, 400)(random);

    w.begin();
    // Codes count up from 100000 and never repeat within one answer, so a product can be found by
    // its index: number 17 has code "100017".
    w.text("code", number(100000 + index));
    w.text("id", number(7300000 + qint64(index) * 3));
    w.text("name", name);
    w.text("quantity", number(std::uniform_int_distribution<int>(0, 50)(random)));
    // A barcode is drawn only when the product gets one. The others send an empty string, so the
    // key itself is still there.
    w.text("barcode", chance(90) ? ean13(random) : QByteArray());
    w.null("excise_labels");
    w.text("code_uktzed", chance(70) ? kind.uktzed : std::string_view());
    w.text("unit_id", unit.id);
    w.text("units_name", unit.name);
    w.text("units_code", unit.code);
    w.text("is_weight", kind.weighed ? "1" : "0");
    w.text("is_refund", chance(5) ? "1" : "0");
    w.text("categoryId", number(qint64(kindIndex) + 1));
    w.text("description", chance(20) ? pickOf(descriptions) : std::string_view());
    w.text("cur_adr_ostatok", number(stock));
    // Tracked goods get a minimum of 0, 5, 10 or 15; for the others it stays 0.
    w.text("minimum_stock", number(tracked ? std::uniform_int_distribution<int>(0, 3)(random) * 5 : 0));
    w.text("track", tracked ? "1" : "0");
    w.text("cost", money(priceCents * 3 / 4));
    w.text("priceRetailUAH", money(priceCents));
    w.text("priceRetail", money(priceCents));
    w.text("tax_group", number(kind.taxGroup));
    w.text("status", "1");
    w.text("created_by", number(1024 + random() % 6));
    w.text("modified_by", number(1024 + random() % 6));
    w.text("created_date_time", dateTime(random));
    w.text("modified_date_time", dateTime(random));
    w.text("org_id", "517");
    // Members the back office sends and the cash register does not read.
    w.text("article", article(random));
    w.text("producer", "ТОВ «" + QByteArray(brand.data(), qsizetype(brand.size())) + "»");
    if (chance(40))
        w.text("image", pictureName(random));
    else
        w.text("image", "");
    w.end();
}

} // namespace

QByteArray catalogueAnswer(int count, quint32 seed) {
    std::mt19937 random(seed);
    QByteArray out;
    // A rough guess of the size, which spares repeated growing of the buffer. Longer products
    // still fit, as the array grows when needed.
    out.reserve(qsizetype(count) * 800 + 64);
    out += R"({"status":"ok","message":"","data":[)";
    Writer writer(out);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        writeProduct(writer, i, random);
    }
    out += "]}";
    return out;
}

} // namespace tovira::sample
