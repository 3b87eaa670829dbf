/*
 * Turns constant tables of goods, categories and customers into database rows for one
 * organisation. Both seeding functions first build a ShopContext, which fixes the ids and the
 * moment that the helpers share. Goods go from GoodSeed through productRow to ProductWriter, which
 * numbers them from the organisation's stored counter and writes the counter back at the end.
 * Tracked goods also get movements worked out backwards from the stock in the table, and customers
 * get a balance summed from their amounts. seedGeneratedProducts reuses the goods tables and
 * expects the categories that seedDemoShop stored.
 */
#include "backoffice/demoShop.h"

#include "backoffice/database.h"
#include "backoffice/inputChecks.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariantList>
#include <cmath>
#include <span>
#include <vector>

namespace tovira::backoffice {

namespace {

// A good of the demo shop. Stock is tracked for goods that name one.
struct GoodSeed {
    // UTF-8 text, like the code and the description, so productRow converts it with fromUtf8.
    const char *name;
    // A decimal kept as text. "-1" marks a good without a fixed price, so code that calculates
    // with prices has to treat it apart.
    const char *price;
    bool weighed = false;
    // In the good's own unit, kilograms or pieces. nullptr is what turns tracking off; a tracked
    // good with nothing left would say "0".
    const char *stock = nullptr;
    const char *minimum = "0";
    const char *uktzed = "";
    const char *description = "";
    bool picture = true;
};

// The innermost call is this one or byWeight. The helpers below take the good by value and return
// a changed copy, so they can be nested, as in tracked(coded(piece(...))).
constexpr GoodSeed piece(const char *name, const char *price) {
    return {name, price};
}
constexpr GoodSeed byWeight(const char *name, const char *price) {
    GoodSeed good{name, price};
    good.weighed = true;
    return good;
}
// Both amounts are in the good's own unit: "6.450" with a minimum of "3" on the hard cheese means
// kilograms.
constexpr GoodSeed tracked(GoodSeed good, const char *stock, const char *minimum) {
    good.stock = stock;
    good.minimum = minimum;
    return good;
}
constexpr GoodSeed coded(GoodSeed good, const char *uktzed) {
    good.uktzed = uktzed;
    return good;
}
constexpr GoodSeed described(GoodSeed good, const char *description) {
    good.description = description;
    return good;
}
constexpr GoodSeed withoutPicture(GoodSeed good) {
    good.picture = false;
    return good;
}

// A good's place counted from 0 through all the lists is the index behind its barcode, sale
// numbers and stock history. The thirteen goods here take 0 to 12, so the milk that opens kDairy
// is 13. Inserting a good changes these values for the goods after it.
const GoodSeed kProduce[] = {
    byWeight("Яблука Гала", "42.90"),
    byWeight("Банани", "64.50"),
    byWeight("Картопля молода", "24.90"),
    byWeight("Помідори рожеві", "89.00"),
    byWeight("Огірки короткоплідні", "72.40"),
    byWeight("Цибуля ріпчаста", "18.50"),
    byWeight("Морква", "16.90"),
    byWeight("Апельсини", "58.00"),
    byWeight("Лимони", "79.90"),
    byWeight("Капуста білокачанна", "14.90"),
    byWeight("Часник", "129.00"),
    byWeight("Виноград Кишмиш", "119.00"),
    piece("Кріп, пучок", "15.00"),
};

// Milk has 24 against a minimum of 10 and kefir 4 against 8, so one list shows both sides of the
// limit.
const GoodSeed kDairy[] = {
    tracked(piece("Молоко «Галичина» 2,5% 900 мл", "39.90"), "24", "10"),
    tracked(piece("Кефір «Яготинський» 1% 900 г", "42.50"), "4", "8"),
    piece("Сметана «Простоквашино» 20% 350 г", "45.90"),
    tracked(piece("Масло вершкове «Президент» 82% 200 г", "98.00"), "12", "5"),
    piece("Сир кисломолочний 9% 350 г", "64.00"),
    tracked(byWeight("Сир твердий «Звенигора»", "389.00"), "6.450", "3"),
    piece("Йогурт «Активія» полуниця 270 г", "34.90"),
    piece("Ряжанка 4% 450 г", "36.50"),
    piece("Вершки 10% 200 г", "37.20"),
    piece("Сирок глазурований «Бурьонка»", "17.90"),
    byWeight("Бринза овеча", "310.00"),
};

const GoodSeed kBakery[] = {
    piece("Хліб «Український» 750 г", "32.00"),
    piece("Батон нарізний 500 г", "27.50"),
    piece("Хліб житній «Бородинський» 400 г", "29.90"),
    piece("Лаваш вірменський 250 г", "24.00"),
    piece("Круасан з шоколадом", "22.00"),
    piece("Булочка з маком", "14.50"),
    byWeight("Печиво вівсяне", "119.00"),
    byWeight("Пряники медові", "98.00"),
    tracked(piece("Торт «Київський» 450 г", "289.00"), "3", "2"),
    described(piece("Торт на замовлення", "-1"), "Ціну узгоджують під час замовлення"),
};

const GoodSeed kGrocery[] = {
    piece("Крупа гречана 1 кг", "58.90"),
    piece("Рис довгозерновий 1 кг", "67.50"),
    tracked(piece("Цукор білий 1 кг", "36.90"), "40", "20"),
    piece("Борошно пшеничне вищого ґатунку 2 кг", "52.00"),
    tracked(piece("Олія соняшникова «Олейна» 850 мл", "71.90"), "2", "6"),
    piece("Спагеті «Чумак» 400 г", "38.50"),
    piece("Сіль кухонна 1 кг", "12.90"),
    piece("Кава мелена «Ambassador» 225 г", "149.00"),
    piece("Чай чорний «Lipton» 25 пакетиків", "64.90"),
    piece("Горох колотий 800 г", "29.90"),
    withoutPicture(described(piece("Пакет-майка", "3.00"), "Пакет для покупок")),
};

const GoodSeed kDrinks[] = {
    tracked(piece("Вода «Моршинська» негазована 1,5 л", "22.90"), "48", "24"),
    piece("Вода «Боржомі» 0,5 л", "54.00"),
    piece("Сік «Sandora» апельсиновий 0,95 л", "56.50"),
    piece("Кока-Кола 1 л", "37.90"),
    piece("Квас «Тарас» 1 л", "32.50"),
    piece("Енергетик «Non Stop» 0,25 л", "29.90"),
    piece("Чай холодний «Fuse Tea» лимон 1 л", "39.90"),
    piece("Морс журавлинний 1 л", "44.00"),
    piece("Лимонад «Живчик» яблуко 2 л", "41.00"),
    described(piece("Кава капучино з собою", "45.00"), "Готується на замовлення, 300 мл"),
};

const GoodSeed kAlcoholAndTobacco[] = {
    tracked(coded(piece("Горілка «Хортиця» Класична 0,5 л", "189.00"), "2208601100"), "18", "6"),
    tracked(coded(piece("Горілка «Nemiroff» Українська пшенична 0,5 л", "199.00"), "2208601100"), "3", "5"),
    tracked(coded(piece("Пиво «Львівське» Світле 0,5 л", "36.90"), "2203000100"), "60", "24"),
    tracked(coded(piece("Пиво «Чернігівське» Біле 0,5 л", "38.50"), "2203000100"), "20", "24"),
    tracked(coded(piece("Вино «Шабо» Класика біле сухе 0,75 л", "219.00"), "2204219300"), "9", "4"),
    tracked(coded(piece("Коньяк «Шабо» VSOP 0,5 л", "489.00"), "2208201200"), "5", "2"),
    tracked(coded(piece("Сигарети «Marlboro» Red", "105.00"), "2402209000"), "40", "20"),
    tracked(coded(piece("Сигарети «Parliament» Aqua Blue", "125.00"), "2402209000"), "12", "20"),
    tracked(coded(piece("Сигарети «Прима Срібна» синя", "72.00"), "2402209000"), "30", "10"),
    tracked(coded(piece("Стіки «HEETS» Amber", "95.00"), "2403990000"), "15", "10"),
};

struct CategorySeed {
    const char *name;
    bool excise; // goods in the excise tax group
    std::span<const GoodSeed> goods;
};

// The order matters twice: addGoods stores it as the category position, and seedGeneratedProducts
// relies on it to match these entries with the stored rows.
const CategorySeed kCategories[] = {
    {"Овочі та фрукти", false, kProduce},
    {"Молочні продукти", false, kDairy},
    {"Хліб і випічка", false, kBakery},
    {"Бакалія", false, kGrocery},
    {"Напої", false, kDrinks},
    {"Алкоголь і тютюн", true, kAlcoholAndTobacco},
};

struct AmountSeed {
    // Written without a sign; balanceOf takes the direction from the type.
    const char *amount;
    const char *type; // "1" paid in, "2" spent on a sale
};

struct CustomerSeed {
    const char *name;
    const char *tel;
    const char *email;
    const char *discount;
    const char *cardDigits; // twelve digits completed to an EAN-13 card number; "" for no card
    // Listed oldest first. addCustomer dates them 10, 6 and 2 days back, so three entries are the
    // most that stay in the past.
    std::vector<AmountSeed> amounts;
};

// The third customer spends 65.50 after paying in 50.00, which gives a negative balance of -15.50.
// The last has no amounts and ends at 0.00.
const CustomerSeed kCustomers[] = {
    {"Іван Петренко",
     "+380 67 123 45 67",
     "ivan.petrenko@example.com",
     "5",
     "200000000001",
     {{"200.00", "1"}, {"80.00", "2"}}},
    {"Марія Шевченко", "050-111-22-33", "", "10", "200000000002", {{"100.00", "1"}, {"100.00", "2"}}},
    {"Андрій Бондаренко", "0937654321", "", "0", "", {{"50.00", "1"}, {"65.50", "2"}}},
    {"Оксана Мельник", "0981234500", "oksana.melnyk@example.com", "3", "200000000003", {{"340.00", "1"}}},
    {"ТОВ «Ромашка»", "(044) 555-66-77", "", "15", "", {}},
};

// The ids the seed refers to and the moment it runs.
struct ShopContext {
    // Only a reference, so the database object has to outlive the context.
    const Database &db;
    qint64 orgId;
    qint64 accountId;
    qint64 pieceUnit;
    qint64 weightUnit;
    qint64 plainTaxGroup;
    qint64 exciseTaxGroup;
    // Read once per context, so the dates agree with each other even when the run passes midnight.
    QDateTime now;
};

// Takes the first column of the first row, so the ORDER BY of the query decides between several
// matches. No match raises an error instead of returning an id of 0 that would end up in the rows.
qint64 firstId(const Database &db, const QString &sql, const QVariantList &values) {
    QSqlQuery query = db.run(sql, values);
    if (!query.next())
        throw DatabaseError(("demo shop: nothing found for " + sql).toStdString());
    return query.value(0).toLongLong();
}

// Picks the lowest id of each kind. All four lookups happen before the first insert, so a missing
// unit or tax group stops the seed before it writes.
ShopContext shopContext(const Database &db, qint64 orgId, qint64 accountId) {
    const QString unit =
        QStringLiteral("SELECT id FROM units WHERE org_id = ? AND is_weight = ? ORDER BY id");
    // The rate is compared as a number, so "0" and "0.00" both count as plain and "5" as excise. A
    // NULL rate matches neither search.
    const QString taxGroup = QStringLiteral("SELECT id FROM tax_groups WHERE org_id = ?"
                                            " AND (CAST(excise_prc AS REAL) > 0) = ? ORDER BY id");
    return {db,
            orgId,
            accountId,
            firstId(db, unit, {orgId, QStringLiteral("0")}),
            firstId(db, unit, {orgId, QStringLiteral("1")}),
            firstId(db, taxGroup, {orgId, 0}),
            firstId(db, taxGroup, {orgId, 1}),
            QDateTime::currentDateTime()};
}

// A moment `days` before now at the given time of day.
QString daysAgo(const ShopContext &shop, int days, int minuteOfDay) {
    // The minute has to lie between 0 and 1439 to give a valid time: 555 becomes 09:15.
    return input::timeText(
        QDateTime(shop.now.date().addDays(-days), QTime(minuteOfDay / 60, minuteOfDay % 60)));
}

QString money(double value) {
    return QString::number(value, 'f', 2);
}

// What the shop pays for a good: about seven tenths of its price.
QString costOf(const QString &price) {
    // Multiplying by 72 gives 72 percent of the price in hundredths, which is where the rounding
    // belongs: 39.90 gives 2872.8, rounded to 2873, so 28.73. The "-1" price falls to 0.00 instead
    // of a negative cost.
    const double value = price.toDouble();
    return value > 0 ? money(std::round(value * 72) / 100) : QStringLiteral("0.00");
}

// A product row as the seed writes it.
struct ProductRow {
    QString name;
    qint64 categoryId;
    qint64 unitId;
    qint64 taxGroupId;
    QString barcode;
    QString uktzed;
    QString description;
    QString price;
    QString track;
    QString stock;
    QString minimum;
    bool picture;
};

// Writes products through one prepared statement and hands out their codes.
class ProductWriter {
public:
    // The counter is read once, here. Two writers for one organisation must not overlap, or both
    // would hand out the same codes. The context is kept by reference and has to outlive the
    // writer.
    explicit ProductWriter(const ShopContext &shop)
        : m_shop(shop)
        , m_insert(shop.db.prepare(QStringLiteral(
              "INSERT INTO products (org_id, code, name, category_id, unit_id, tax_group_id, barcode,"
              " code_uktzed, description, price, cost, track, stock, minimum_stock, has_picture, created_by,"
              " modified_by, created_at, modified_at)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        , m_nextCode(firstId(shop.db,
                             QStringLiteral("SELECT next_product_code FROM organisations WHERE id = ?"),
                             {shop.orgId}))
        , m_created(daysAgo(shop, 30, 8 * 60)) {}

    // Returns the id of the new row, which the stock movements need. The cost is derived from the
    // row's final price, so a caller changes the price before calling this.
    qint64 add(const ProductRow &row) {
        return m_insert
            .run({m_shop.orgId, QString::number(m_nextCode++), row.name, row.categoryId, row.unitId,
                  row.taxGroupId, row.barcode, row.uktzed, row.description, row.price, costOf(row.price),
                  row.track, row.stock, row.minimum, row.picture ? 1 : 0, m_shop.accountId, m_shop.accountId,
                  m_created, m_created})
            .lastInsertId()
            .toLongLong();
    }

    // Keeps the codes handed out from being handed out again.
    void finish() {
        // m_nextCode already points at the first unused code: 65 goods starting from code 1 leave
        // 66. Call this after the last add, otherwise the next writer starts from the old number.
        m_shop.db.run(QStringLiteral("UPDATE organisations SET next_product_code = ? WHERE id = ?"),
                      {m_nextCode, m_shop.orgId});
    }

private:
    const ShopContext &m_shop;
    Database::Statement m_insert;
    qint64 m_nextCode;
    // Thirty days back, so the goods exist before their delivery twelve days ago.
    QString m_created;
};

// Leaves the barcode empty because it depends on the caller's numbering. Goods without tracking
// get a stock of "0" along with the switched-off flag.
ProductRow productRow(const ShopContext &shop, const GoodSeed &good, bool excise, qint64 categoryId) {
    return {QString::fromUtf8(good.name),
            categoryId,
            good.weighed ? shop.weightUnit : shop.pieceUnit,
            excise ? shop.exciseTaxGroup : shop.plainTaxGroup,
            QString(),
            QString::fromUtf8(good.uktzed),
            QString::fromUtf8(good.description),
            QString::fromUtf8(good.price),
            good.stock ? QStringLiteral("1") : QStringLiteral("0"),
            good.stock ? QString::fromUtf8(good.stock) : QStringLiteral("0"),
            QString::fromUtf8(good.minimum),
            good.picture};
}

// Quantities are counted in thousandths, the finest step of a weighed good.
QString quantityText(qint64 thousandths, bool weighed) {
    // Weighed goods keep three decimals, so 350 becomes "0.350". Pieces use whole division, which
    // drops a remainder, so their movements have to be multiples of 1000.
    return weighed ? QString::number(double(thousandths) / 1000, 'f', 3)
                   : QString::number(thousandths / 1000);
}

struct Movement {
    // A positive amount for deliveries too; the type tells the direction: "1" delivered, "2" sold,
    // "3" written off.
    qint64 thousandths;
    const char *type;
    // Filled for sales only.
    QString saleId;
    QString at;
    QString unitAmount; // price for a sale, cost otherwise
};

// A delivery twelve days ago, a few sales since and now and then a write-off, adding up to the stock
// the good has now.
std::vector<Movement> stockHistory(const ShopContext &shop, const GoodSeed &good, const ProductRow &row,
                                   int index) {
    // The smallest movement: 350 grams of a weighed good or one piece.
    const qint64 step = good.weighed ? 350 : 1000;
    // One day for each possible sale. The count below reaches at most 3 + 3 = 6, so raising it
    // needs more entries here.
    const int saleDays[] = {9, 7, 5, 3, 2, 1};
    const int sales = 3 + index % 4;
    std::vector<Movement> movements;
    qint64 sold = 0;
    for (int i = 0; i < sales; ++i) {
        // Cycles through one, two and three steps, shifted by the index so that neighbouring goods
        // differ.
        const qint64 quantity = step * (1 + (index + i) % 3);
        sold += quantity;
        // Falls between 10:00 and 18:59. The first sale of good 13 gets 600 + 221 = 821 minutes,
        // which is 13:41.
        const int minute = 10 * 60 + (index * 17 + i * 53) % (9 * 60);
        // Ten numbers are reserved per good and at most six used, so goods don't share a sale
        // number: good 13 takes 40130 to 40133. Up to index 99 they also stay below the 41000
        // range of addCustomer.
        movements.push_back({quantity, "2", QString::number(40000 + index * 10 + i),
                             daysAgo(shop, saleDays[i], minute), row.price});
    }
    // Every third good has a write-off of one step.
    const qint64 removed = index % 3 == 0 ? step : 0;
    if (removed > 0)
        movements.push_back({removed, "3", QString(), daysAgo(shop, 6, 18 * 60 + 30), costOf(row.price)});
    // Rounded, not cut off, because a decimal such as 6.450 may be held as slightly less than its
    // written value.
    const qint64 stock = std::llround(row.stock.toDouble() * 1000);
    // The delivery comes last because it needs the other sums; the dates, not the order of
    // insertion, tell the sequence. The hard cheese, index 18, sells 3150 and loses 350, so 9950
    // delivered leaves its 6450.
    movements.push_back(
        {stock + sold + removed, "1", QString(), daysAgo(shop, 12, 9 * 60 + 15), costOf(row.price)});
    return movements;
}

void addStockHistory(const ShopContext &shop, Database::Statement &insert, qint64 productId,
                     const GoodSeed &good, const ProductRow &row, int index) {
    for (const Movement &movement : stockHistory(shop, good, row, index)) {
        // Milk's delivery of 32 pieces at a cost of 28.73 gives 919.36. The total is unsigned,
        // like the quantity.
        const double total = double(movement.thousandths) / 1000 * movement.unitAmount.toDouble();
        insert.run({shop.orgId, productId, quantityText(movement.thousandths, good.weighed),
                    QString::fromLatin1(movement.type), money(total), movement.saleId, shop.accountId,
                    movement.at});
    }
}

qint64 addCategory(const ShopContext &shop, const CategorySeed &category, int position) {
    return shop.db
        .run(
            QStringLiteral("INSERT INTO categories (org_id, name, position, created_by) VALUES (?, ?, ?, ?)"),
            {shop.orgId, QString::fromUtf8(category.name), position, shop.accountId})
        .lastInsertId()
        .toLongLong();
}

void addGoods(const ShopContext &shop) {
    // One writer serves all the categories, so the codes run on from one to the next.
    ProductWriter products(shop);
    Database::Statement movements = shop.db.prepare(
        QStringLiteral("INSERT INTO stock_movements (org_id, product_id, quantity, type, total, sale_u_id,"
                       " created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Not reset for each category, since barcodes and sale numbers are built from it and would
    // repeat.
    int index = 0;
    int position = 0;
    for (const CategorySeed &category : kCategories) {
        const qint64 categoryId = addCategory(shop, category, ++position);
        for (const GoodSeed &good : category.goods) {
            ProductRow row = productRow(shop, good, category.excise, categoryId);
            // Goods sold by weight carry the label of the scales, not a barcode of their own.
            if (!good.weighed)
                row.barcode = ean13(QStringLiteral("4820%1").arg(10000 + index, 8, 10, QLatin1Char('0')));
            // Inserted before its movements, which refer to the product's id.
            const qint64 productId = products.add(row);
            if (good.stock)
                addStockHistory(shop, movements, productId, good, row, index);
            ++index;
        }
    }
    products.finish();
}

// Adds amounts of type "1" and subtracts the others, so the stored balance agrees with the rows
// addCustomer writes. An empty list gives "0.00".
QString balanceOf(const std::vector<AmountSeed> &amounts) {
    double balance = 0;
    for (const AmountSeed &amount : amounts)
        balance +=
            (QLatin1String(amount.type) == QLatin1String("1") ? 1 : -1) * QString(amount.amount).toDouble();
    return money(balance);
}

// The first customer is created 20 days back and the fifth 16, all before the first amount at 10
// days.
void addCustomer(const ShopContext &shop, const CustomerSeed &customer, int index) {
    const QString tel = QString::fromUtf8(customer.tel);
    // ean13 reads twelve characters, so the empty string of a customer without a card must not
    // reach it.
    const QString card = *customer.cardDigits ? ean13(QString::fromLatin1(customer.cardDigits)) : QString();
    const QString created = daysAgo(shop, 20 - index, 12 * 60);
    const qint64 customerId =
        shop.db
            .run(QStringLiteral(
                     "INSERT INTO customers (org_id, name, tel, tel_digits, email, amount, discount, card,"
                     " created_by, modified_by, created_at, modified_at)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {shop.orgId, QString::fromUtf8(customer.name), tel, input::digitsOf(tel),
                  QString::fromUtf8(customer.email), balanceOf(customer.amounts),
                  QString::fromLatin1(customer.discount), card, shop.accountId, shop.accountId, created,
                  created})
            .lastInsertId()
            .toLongLong();
    int day = 10;
    for (const AmountSeed &amount : customer.amounts) {
        // Only spending refers to a sale. Its number joins the customer's index and the day: the
        // first customer's sale six days ago gets 41006.
        const bool sale = QLatin1String(amount.type) == QLatin1String("2");
        shop.db.run(
            QStringLiteral("INSERT INTO customer_amounts (org_id, customer_id, amount, type, sale_u_id,"
                           " created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {shop.orgId, customerId, QString::fromLatin1(amount.amount), QString::fromLatin1(amount.type),
             sale ? QString::number(41000 + index * 10 + day) : QString(), shop.accountId,
             daysAgo(shop, day, 15 * 60 + index)});
        day -= 4;
    }
}

void addCustomers(const ShopContext &shop) {
    int index = 0;
    for (const CustomerSeed &customer : kCustomers)
        addCustomer(shop, customer, index++);
}

} // namespace

// Digits at even places counted from 0 weigh 1, the others 3. For 482000010012 the sum is 4 + 24 +
// 2 + 3 + 1 + 6 = 40, and the outer remainder turns the resulting 10 into the check digit 0. The
// argument must hold exactly twelve digits.
QString ean13(const QString &twelveDigits) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return twelveDigits + QString::number((10 - sum % 10) % 10);
}

void seedDemoShop(const Database &db, qint64 orgId, qint64 accountId) {
    const ShopContext shop = shopContext(db, orgId, accountId);
    addGoods(shop);
    addCustomers(shop);
}

void seedGeneratedProducts(const Database &db, qint64 orgId, qint64 accountId, int count) {
    // Leaves before the lookups, so a count of zero needs no units or tax groups.
    if (count <= 0)
        return;
    const ShopContext shop = shopContext(db, orgId, accountId);
    // Points into the constant tables, which outlive this list.
    struct Base {
        const GoodSeed *good;
        bool excise;
        qint64 categoryId;
    };
    std::vector<Base> bases;
    // Rows are matched with kCategories by rank, not by name, so the sorting has to follow the
    // order in which addGoods numbered them. Fewer stored categories simply end the matching
    // early.
    QSqlQuery categories =
        db.run(QStringLiteral("SELECT id FROM categories WHERE org_id = ? ORDER BY position, id"), {orgId});
    for (const CategorySeed &category : kCategories) {
        if (!categories.next())
            break;
        for (const GoodSeed &good : category.goods)
            bases.push_back({&good, category.excise, categories.value(0).toLongLong()});
    }
    ProductWriter products(shop);
    for (int i = 0; i < count; ++i) {
        // Goes round the base goods again and again, so the generated ones spread over the
        // categories in proportion to their lists.
        const Base &base = bases[std::size_t(i) % bases.size()];
        ProductRow row = productRow(shop, *base.good, base.excise, base.categoryId);
        // With 65 base goods, i = 65 returns to the first one as batch 2, which keeps the names
        // distinct.
        row.name = QStringLiteral("%1, партія %2").arg(row.name).arg(i / int(bases.size()) + 1);
        // The factor runs from 0.85 to 1.15 in steps of 0.01. For i = 65 it is 0.88, turning 42.90
        // into 37.75. The "-1" marker is left alone, as scaling would destroy its meaning.
        if (row.price != QLatin1String("-1"))
            row.price = money(row.price.toDouble() * (0.85 + (i % 31) / 100.0));
        // Tracking is switched off together with stock and minimum, because no movements are
        // written that could explain a stock.
        row.track = QStringLiteral("0");
        row.stock = QStringLiteral("0");
        row.minimum = QStringLiteral("0");
        // The prefix differs from the 4820 of addGoods, so the two series can't collide. Weighed
        // goods get a barcode here as well.
        row.barcode = ean13(QStringLiteral("4829%1").arg(i, 8, 10, QLatin1Char('0')));
        products.add(row);
    }
    products.finish();
}

} // namespace tovira::backoffice
