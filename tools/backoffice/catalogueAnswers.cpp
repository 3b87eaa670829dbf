/*
 * Writes an organisation's goods and categories as JSON straight from SQL rows. The full goods
 * list is costly, so it is kept per organisation together with the catalogue revision it was
 * written under, and written again when the revision in the database differs. The list and the
 * single product share one SELECT, so both have the same keys.
 */
#include "backoffice/catalogueAnswers.h"

#include "backoffice/database.h"
#include "backoffice/jsonRows.h"

namespace tovira::backoffice {

namespace {

// A product in the catalogue's shape; the column aliases are the keys the till reads. The stock of
// goods that are not tracked is "0". A product with a picture names it "img/<id>" (ProductPictures).
const QString kProductSelect =
    QStringLiteral("SELECT p.code AS code, p.id AS id, p.name AS name,"
                   " CASE p.track WHEN '1' THEN p.stock ELSE '0' END AS quantity,"
                   " p.barcode AS barcode, NULL AS excise_labels, p.code_uktzed AS code_uktzed,"
                   " IFNULL(p.unit_id, '') AS unit_id, IFNULL(u.units_name, '') AS units_name,"
                   " IFNULL(u.units_code, '') AS units_code, IFNULL(u.is_weight, '0') AS is_weight,"
                   " '0' AS is_refund, p.category_id AS categoryId, p.description AS description,"
                   " CASE p.track WHEN '1' THEN p.stock ELSE '0' END AS cur_adr_ostatok,"
                   " p.minimum_stock AS minimum_stock, p.track AS track, p.cost AS cost,"
                   " p.price AS priceRetailUAH, p.price AS priceRetail,"
                   " IFNULL(p.tax_group_id, '') AS tax_group, p.status AS status,"
                   " p.created_by AS created_by, p.modified_by AS modified_by,"
                   " p.created_at AS created_date_time, p.modified_at AS modified_date_time,"
                   " p.org_id AS org_id,"
                   " CASE WHEN p.has_picture THEN 'img/' || p.id ELSE '' END AS image"
                   " FROM products p LEFT JOIN units u ON u.id = p.unit_id ");

// An unknown organisation gives 0, which still differs from the -1 of a fresh Written, so the
// first request always writes an answer.
qint64 catalogueRevision(const Database &db, qint64 orgId) {
    QSqlQuery query =
        db.run(QStringLiteral("SELECT catalogue_revision FROM organisations WHERE id = ?"), {orgId});
    return query.next() ? query.value(0).toLongLong() : 0;
}

// A product takes some 600 bytes in the answer; room for a little more spares copies while writing.
constexpr qsizetype kBytesPerProduct = 720;

Outcome writeProducts(const Database &db, qint64 orgId) {
    QSqlQuery count =
        db.run(QStringLiteral("SELECT COUNT(*) FROM products WHERE org_id = ? AND status = '1'"), {orgId});
    // Only a size estimate for the buffer: 1000 listed goods ask for 720000 bytes.
    const qsizetype expected = count.next() ? count.value(0).toLongLong() * kBytesPerProduct : 0;
    // The callback refers to this function's own parameters, so it has to run before the function
    // returns.
    return Outcome::successWritten(
        [&](QByteArray &out) {
            appendJsonArray(out, db,
                            kProductSelect +
                                QStringLiteral("WHERE p.org_id = ? AND p.status = '1' ORDER BY p.id"),
                            {orgId});
        },
        expected);
}

} // namespace

Outcome CatalogueAnswers::products(const Database &db, qint64 orgId) {
    // Read before the goods: if they change while the answer is being written, it is stored under
    // the older revision and the next request writes it again. The other order could keep an
    // outdated answer as current.
    const qint64 revision = catalogueRevision(db, orgId);
    // Creates an empty entry for an organisation not seen yet. The reference holds only while
    // nothing else is inserted into the hash.
    Written &written = m_written[orgId];
    if (written.revision != revision)
        written = {revision, writeProducts(db, orgId)};
    return written.answer;
}

// There is no status condition here, unlike in writeProducts. kProductSelect ends in a space so
// that the WHERE clause can be appended directly.
QByteArray productJson(const Database &db, qint64 orgId, qint64 productId) {
    return jsonFirstRow(db, kProductSelect + QStringLiteral("WHERE p.org_id = ? AND p.id = ?"),
                        {orgId, productId});
}

// The id is selected first because the first column becomes the key of each object. "order" is
// quoted since it is an SQL keyword.
QByteArray categoriesJson(const Database &db, qint64 orgId) {
    return jsonObjectByFirstColumn(
        db,
        QStringLiteral("SELECT id, name, id AS global_id, org_id, active, created_by,"
                       " NULL AS parent, '' AS image, position AS \"order\""
                       " FROM categories WHERE org_id = ? AND active = '1'"
                       " ORDER BY position, id"),
        {orgId});
}

} // namespace tovira::backoffice
