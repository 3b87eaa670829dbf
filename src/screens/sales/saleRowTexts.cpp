/*
 * Turns the raw texts of a sale record into what the history list shows. appendUnderHeadings first
 * lays sales out as list items with date headings between them, and rowOf later turns one item
 * into a map of texts for the view. Dates go through readMoment and payment labels through
 * paymentLabels; both give nothing on unreadable input, and their callers then fall back to the
 * record's own text. No function here keeps state: the last heading is held by the caller.
 */
#include "sales/saleRowTexts.h"

#include "models/check.h"
#include "text/jsonText.h"
#include "text/numberText.h"
#include "utils/operationType.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <boost/json/array.hpp>
#include <optional>

namespace tovira {

Q_LOGGING_CATEGORY(lcSaleRow, "tovira.sales.row")

namespace {

// The labels of a payments text; nothing when it is not an array of payments.
std::optional<QString> paymentLabels(const QString &payments) {
    // One bad element makes the whole text unreadable, so a partial list of labels is not shown as
    // if it were complete. An empty array is readable and gives an empty text, not nullopt.
    const std::optional<boost::json::value> parsed = json::parse(payments.toStdString());
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    QString labels;
    for (const boost::json::value &element : parsed->get_array()) {
        const std::optional<Payment> payment =
            element.is_object() ? Payment::fromJson(element.get_object()) : std::nullopt;
        if (!payment)
            return std::nullopt;
        // Labels "A" and "B" become "A B ", with the last blank kept.
        labels += payment->label + u' ';
    }
    return labels;
}

// Tries the pattern with seconds, then the one without, then ISO. fromString must match the whole
// text, so "2024-05-01 09:30" fails the first pattern and is read by the second.
std::optional<QDateTime> readMoment(const QString &created) {
    for (const QString &pattern :
         {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime moment = QDateTime::fromString(created, pattern);
        if (moment.isValid())
            return moment;
    }
    const QDateTime iso = QDateTime::fromString(created, Qt::ISODate);
    return iso.isValid() ? std::optional<QDateTime>(iso) : std::nullopt;
}

const QString saleType = QStringLiteral("Продажа");
const QString refundType = QStringLiteral("Возврат");

// The colour a row's name takes: a sale, a refund, or anything else.
QString toneOf(const QString &type) {
    // The match is exact: a type in another case or with extra blanks gets the tone "other" and,
    // in saleRow, no bold.
    if (type == saleType)
        return QStringLiteral("sale");
    return type == refundType ? QStringLiteral("refund") : QStringLiteral("other");
}

QVariantMap saleRow(const Sale &sale) {
    return {{QStringLiteral("kind"), QStringLiteral("sale")},
            {QStringLiteral("time"), timeText(sale.created)},
            {QStringLiteral("fiscal"),
             sale.ordertaxnum.isEmpty() ? QString() : QStringLiteral("ФН") + sale.ordertaxnum},
            {QStringLiteral("typeName"), operationTypeName(sale.operation_type)},
            {QStringLiteral("tone"), toneOf(sale.operation_type)},
            {QStringLiteral("bold"), sale.operation_type == saleType || sale.operation_type == refundType},
            {QStringLiteral("payType"), getPayTypeBySale(sale)},
            {QStringLiteral("discount"),
             showsDiscount(sale.discount) ? sale.discount + QStringLiteral("грн") : QString()},
            {QStringLiteral("comment"), sale.comment},
            {QStringLiteral("name"), sale.name},
            {QStringLiteral("sum"), sale.sum}};
}

} // namespace

QString getPayTypeBySale(const Sale &sale) {
    if (sale.payments.isEmpty())
        return sale.paytype;
    if (const std::optional<QString> labels = paymentLabels(sale.payments))
        return *labels;
    // Only a payments text that is present but unreadable is logged; an empty one returned earlier
    // without a warning.
    qCWarning(lcSaleRow).noquote() << "unreadable payments of check" << sale.guid;
    return sale.paytype;
}

QString datePart(const QString &created) {
    const qsizetype blank = created.indexOf(u' ');
    return blank < 0 ? created : created.left(blank);
}

QString headingText(const QString &datePart) {
    const QDate date = QDate::fromString(datePart, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd")) : datePart;
}

QString timeText(const QString &created) {
    if (const std::optional<QDateTime> moment = readMoment(created))
        return moment->toString(QStringLiteral("HH:mm"));
    const qsizetype blank = created.indexOf(u' ');
    // Without a blank the whole text is returned; otherwise "someday 9 am" gives "9 am".
    return blank < 0 ? created : created.mid(blank + 1);
}

QString dateTimeText(const QString &created) {
    if (const std::optional<QDateTime> moment = readMoment(created))
        return moment->toString(QStringLiteral("yyyy.MM.dd HH:mm"));
    return created;
}

bool showsDiscount(const QString &discount) {
    const std::optional<double> value = num::parse(discount);
    return value && *value > 0;
}

QVariantMap rowOf(const ListItem &item) {
    if (const auto *heading = std::get_if<HeadingItem>(&item))
        return {{QStringLiteral("kind"), QStringLiteral("heading")},
                {QStringLiteral("heading"), headingText(heading->heading)}};
    if (const auto *sale = std::get_if<Sale>(&item))
        return saleRow(*sale);
    return {{QStringLiteral("kind"), QStringLiteral("other")}};
}

void appendUnderHeadings(QList<ListItem> &items, QString &lastHeading, const QList<Sale> &sales) {
    for (const Sale &sale : sales) {
        const QString date = datePart(sale.created);
        // The raw date parts are compared, and only with the last heading. Dates 1, 1, 2 give
        // heading 1, two sales, heading 2, one sale; a date that comes back later gets a second
        // heading.
        if (date != lastHeading) {
            lastHeading = date;
            items.append(HeadingItem{date});
        }
        items.append(sale);
    }
}

} // namespace tovira
