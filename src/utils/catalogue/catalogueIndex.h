#pragma once
#include "catalogue/productCache.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

namespace tovira {

// What the dashboard pages and searches by, prepared once per product cache so that a keystroke
// filters 100,000 goods in a few milliseconds: lower-cased names packed one after another, a hash
// of codes and barcodes, and the rows of each category. A row is a product's position in the
// cache's order.
//
// The index is a snapshot. It keeps the codes (sharing the cache's texts) but never a pointer into
// the cache, so a cache changed since (a product edited or deleted) cannot make it read freed
// memory: the index is only out of date until it is built again, and a row whose code has left the
// cache is simply not found there.
class CatalogueIndex {
public:
    using Row = std::uint32_t;

    CatalogueIndex() = default;
    explicit CatalogueIndex(const ProductCache &products);

    qsizetype size() const { return qsizetype(m_codes.size()); }
    const QString &code(Row row) const { return m_codes[row]; }

    // The rows of the goods a page shows, in the cache's order.
    // - Empty search text: every row on the page of a category with the empty id ("Всі"); the
    //   products whose categoryId equals `categoryId` on any other page.
    // - Otherwise, whatever the page: the goods whose lower-cased name contains the lower-cased
    //   text, and those whose code or barcode equals the text exactly. Barcodes are confirmed
    //   against `products`, the cache the index was built from.
    std::vector<Row> filter(const ProductCache &products, QStringView categoryId,
                            QStringView searchText) const;

    // The rows whose lower-cased name contains the lower-cased text; every row for an empty text
    // (the catalogue screen searches names only).
    std::vector<Row> rowsWithNameContaining(QStringView searchText) const;

    // The rows whose code or barcode equals `text` exactly (a scanner's Enter looks for one).
    std::vector<Row> rowsByCodeOrBarcode(const ProductCache &products, QStringView text) const;

private:
    std::vector<Row> allRows() const;
    std::vector<Row> rowsOfCategory(QStringView categoryId) const;
    std::vector<Row> rowsByName(const QString &loweredText) const;
    template <typename Unit>
    std::vector<Row> findInNames(std::basic_string_view<Unit> arena,
                                 std::basic_string_view<Unit> needle) const;
    void packNames(const std::u16string &names, const std::vector<bool> &usedUnits);
    void addExactKey(QStringView key, Row row);
    void buildExactTable(const ProductCache &products);

    std::vector<QString> m_codes;
    QHash<QString, std::vector<Row>> m_categoryRows;

    // The lower-cased names, each after a separator that occurs in no name, so that a match never
    // spans two names. When they use at most 255 distinct UTF-16 code units (Ukrainian, Russian
    // and Latin text with digits and signs), each unit is stored as one byte through `m_unitCodes`
    // (0 is the separator); otherwise as itself.
    bool m_byteNames = true;
    std::vector<std::uint8_t> m_unitCodes; // 65536 entries while names are bytes
    std::string m_byteArena;
    std::u16string m_wideArena;
    char16_t m_wideSeparator = 0;
    std::vector<std::uint32_t> m_nameStarts; // per row, then the arena's end

    // Codes and barcodes: open addressing over row + 1 (0 is a free slot).
    std::vector<std::uint32_t> m_exact;
};

} // namespace tovira
