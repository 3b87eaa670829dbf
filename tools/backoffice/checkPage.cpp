/*
 * Turns one stored check record into a complete HTML page by joining strings. The opening markup
 * and shop header come first, then a single table filled in turn by sale lines, payments and
 * totals, then the fiscal footer. The builders share no state: each reads the same record and
 * returns its own fragment. Record texts pass through field(), which escapes them, and the
 * finished fragments are then joined without further escaping.
 */
#include "backoffice/checkPage.h"

#include "backoffice/checkRecords.h"
#include "backoffice/documents.h"

#include <QString>
#include <boost/json/array.hpp>

namespace tovira::backoffice {

namespace {

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// A member that is missing or not a text comes out as "", so the page shows an empty place instead
// of failing.
QString field(const boost::json::object &record, const char *key) {
    return escaped(recordText(record, key));
}

// A row of two cells: what it is and how much.
QString row(const QString &label, const QString &value) {
    // Both cells are inserted as they are, so callers escape record texts first and may pass
    // markup such as <b>. The two-argument arg() fills both places in one pass, so a "%2" inside a
    // label stays literal text.
    return QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td></tr>\n").arg(label, value);
}

// Any operation type other than these three, a missing one included, gets the plain sale heading.
QString heading(const boost::json::object &record) {
    const QString type = recordText(record, "operation_type");
    if (type == operation::kRefund)
        return QStringLiteral("Касовий чек ПОВЕРНЕННЯ");
    if (type == operation::kDeposit)
        return QStringLiteral("Службове внесення");
    if (type == operation::kWithdrawal)
        return QStringLiteral("Службова видача");
    return QStringLiteral("Касовий чек");
}

// Returns a reference into the record, or to a shared empty array when the key is missing or not
// an array, so callers can loop without checking. The record must outlive the reference.
const boost::json::array &listOf(const boost::json::object &record, const char *key) {
    static const boost::json::array none;
    const auto *value = record.if_contains(key);
    return value && value->is_array() ? value->get_array() : none;
}

QString linesHtml(const boost::json::object &record) {
    QString html;
    for (const auto &value : listOf(record, "sales")) {
        const auto &line = value.as_object();
        html += QStringLiteral("<tr><td colspan=\"2\">%1</td></tr>\n").arg(field(line, "product_name"));
        html += row(QStringLiteral("%1 × %2").arg(field(line, "quantity"), field(line, "price")),
                    QStringLiteral("%1 %2").arg(field(line, "sum"), field(line, "letters")));
        // The comparison is on text: only exactly "0.00" leaves the discount row out.
        if (recordText(line, "discount_sum") != QLatin1String("0.00"))
            html += row(QStringLiteral("Знижка"), QStringLiteral("-") + field(line, "discount_sum"));
    }
    return html;
}

QString paymentsHtml(const boost::json::object &record) {
    QString html;
    for (const auto &value : listOf(record, "payments")) {
        const auto &payment = value.as_object();
        html += row(field(payment, "label"), field(payment, "value"));
        // The paid and change rows appear only for a payment that records the amount handed over.
        if (!recordText(payment, "provided").isEmpty())
            html += row(QStringLiteral("Сплачено"), field(payment, "provided")) +
                    row(QStringLiteral("Решта"), field(payment, "remains"));
        if (!recordText(payment, "acquiretransid").isEmpty())
            html += row(field(payment, "acquirenm") + u' ' + field(payment, "epzdetails"),
                        QStringLiteral("RRN ") + field(payment, "acquiretransid"));
    }
    return html;
}

QString totalsHtml(const boost::json::object &record) {
    QString html;
    // A document without sale lines, such as a cash deposit, skips subtotal, discount and rounding
    // and shows just the amount due and any taxes.
    if (!listOf(record, "sales").empty()) {
        html += row(QStringLiteral("Сума"), field(record, "subtotal"));
        if (recordText(record, "total_discount") != QLatin1String("0.00"))
            html += row(QStringLiteral("Знижка"), field(record, "total_discount"));
        if (recordText(record, "rounding") != QLatin1String("0.00"))
            html += row(QStringLiteral("Заокруглення"), field(record, "rounding"));
    }
    html += row(QStringLiteral("<b>До сплати</b>"), QStringLiteral("<b>%1</b>").arg(field(record, "sum")));
    for (const auto &value : listOf(record, "taxes")) {
        const auto &tax = value.as_object();
        // The last % has no digit after it, so arg() leaves it alone: name "ПДВ", letter "А" and
        // rate "20" give "ПДВ А 20%".
        html +=
            row(QStringLiteral("%1 %2 %3%").arg(field(tax, "name"), field(tax, "letter"), field(tax, "prc")),
                field(tax, "sum"));
    }
    return html;
}

QString fiscalHtml(const boost::json::object &record) {
    // The presence of a fiscal number alone decides both the number line here and the fiscal or
    // non-fiscal mark at the bottom.
    const bool fiscal = !recordText(record, "ordertaxnum").isEmpty();
    QString html = fiscal ? QStringLiteral("<p>ЧЕК № ФН: %1 ВН: %2</p>\n")
                                .arg(field(record, "ordertaxnum"), field(record, "ordernum"))
                          : QStringLiteral("<p>ВН: %1</p>\n").arg(field(record, "ordernum"));
    html += QStringLiteral("<p>%1 %2</p>\n<p>Касир: %3</p>\n")
                .arg(field(record, "orderdate"), field(record, "ordertime"), field(record, "cashier"));
    html += QStringLiteral("<p>ФН ПРРО: %1 ЛН ПРРО: %2</p>\n<p><b>%3</b></p>\n")
                .arg(field(record, "numfiscal"), field(record, "cashdesknum"),
                     fiscal ? QStringLiteral("Фіскальний чек") : QStringLiteral("Не фіскальний чек"));
    return html;
}

} // namespace

QByteArray checkPageHtml(const boost::json::object &record) {
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"uk\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title>"
                       "<style>body{font-family:monospace;max-width:26em;margin:1em auto}table{width:100%}"
                       ".n{text-align:right;white-space:nowrap}p,h1,h2{text-align:center;margin:.3em}</"
                       "style></head><body>\n")
            .arg(heading(record));
    html += QStringLiteral("<h1>%1</h1>\n<p>%2</p>\n<p>%3</p>\n<p>ПН %4</p>\n<h2>%5</h2>\n")
                .arg(field(record, "orgnm"), field(record, "pointnm"), field(record, "pointaddr"),
                     field(record, "ipn"), heading(record));
    html += QStringLiteral("<table>\n") + linesHtml(record) + paymentsHtml(record) + totalsHtml(record) +
            QStringLiteral("</table>\n");
    if (!recordText(record, "comment").isEmpty())
        html += QStringLiteral("<p>%1</p>\n").arg(field(record, "comment"));
    html += fiscalHtml(record) + QStringLiteral("</body></html>\n");
    // The bytes must be UTF-8 because the page's meta tag declares that charset.
    return html.toUtf8();
}

} // namespace tovira::backoffice
