/*
 * Builds a search index over a product catalogue and answers lookups with ascending row numbers, a
 * row being a product's position in the order the cache is iterated. The constructor lowers every
 * name into one long string, packs it to bytes when the names use few enough characters, and
 * hashes codes and barcodes into an open-addressed table. A text search joins the rows whose name
 * contains the text with those whose code or barcode equals it. Barcodes are not copied, so
 * lookups need the same products the index was built from.
 */
#include "catalogue/catalogueIndex.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tovira {

namespace {

using Row = CatalogueIndex::Row;

// One entry for each value a UTF-16 unit can take, so tables of this size are indexed by a unit
// without a range check.
constexpr std::size_t unitCount = 65536;

// The exact-key table needs such a size because its slots wrap with `& (size - 1)`; 13 gives 16,
// and 0 or 1 gives 1.
std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t size = 1;
    while (size < n)
        size *= 2;
    return size;
}

// Both inputs must be ascending, as std::set_union requires; a row found both ways then appears
// once.
std::vector<Row> unionOf(const std::vector<Row> &a, const std::vector<Row> &b) {
    std::vector<Row> rows;
    rows.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(rows));
    return rows;
}

// Lower case as QString::toLower gives it, without a new QString per name: below U+0500 (Latin,
// Greek, Cyrillic) every character but U+0130 lowers to one character, read from a table.
class Lowering {
public:
    static const Lowering &instance() {
        static const Lowering lowering;
        return lowering;
    }

    void append(QStringView text, std::u16string &out) const {
        const std::size_t start = out.size();
        out.resize(start + std::size_t(text.size()));
        char16_t *to = out.data() + start;
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            if (unit >= tableSize || unit == dottedCapitalI)
                return appendSlowly(text, out, start);
            *to++ = m_table[unit];
        }
    }

private:
    static constexpr char16_t tableSize = 0x500;
    static constexpr char16_t dottedCapitalI = 0x130; // lowers to two characters

    Lowering() {
        for (char16_t unit = 0; unit < tableSize; ++unit)
            m_table[unit] = QChar(unit).toLower().unicode();
    }

    // Lowers the whole name again from `start`, since `append` may already have written part of it
    // and the lowered text can differ in length.
    static void appendSlowly(QStringView text, std::u16string &out, std::size_t start) {
        const QString lowered = text.toString().toLower();
        out.resize(start);
        out.append(reinterpret_cast<const char16_t *>(lowered.utf16()), std::size_t(lowered.size()));
    }

    char16_t m_table[tableSize];
};

} // namespace

CatalogueIndex::CatalogueIndex(const ProductCache &products) {
    m_codes.reserve(std::size_t(products.size()));
    m_nameStarts.reserve(std::size_t(products.size()) + 1);
    const Lowering &lowering = Lowering::instance();
    std::u16string names;
    std::vector<bool> usedUnits(unitCount);
    for (const auto &[code, product] : products) {
        const Row row = Row(m_codes.size());
        m_codes.push_back(code);
        m_categoryRows[product.categoryId].push_back(row);
        // Each name follows a separator and one more closes the string. Names "ab" and "c" give 0
        // a b 0 c 0 with starts 1, 4 and 6, so the last start lets every row, the last included,
        // end at the next start minus 1.
        names += u'\0';
        m_nameStarts.push_back(std::uint32_t(names.size())); // after its separator
        lowering.append(product.name, names);
        for (std::size_t i = m_nameStarts.back(); i < names.size(); ++i)
            usedUnits[names[i]] = true;
    }
    names += u'\0';
    m_nameStarts.push_back(std::uint32_t(names.size()));
    for (auto &rows : m_categoryRows)
        rows.shrink_to_fit();
    packNames(names, usedUnits);
    buildExactTable(products);
}

// The separators were written as 0 and are replaced here by what occurs in no name.
void CatalogueIndex::packNames(const std::u16string &names, const std::vector<bool> &usedUnits) {
    std::vector<std::uint8_t> codes(unitCount);
    std::size_t distinct = 0;
    // Codes run from 1 to 255, leaving 0 for the separator. The 256th distinct unit ends the loop;
    // its code would wrap to 0, but the byte form is then given up and the codes are dropped.
    for (std::size_t unit = 0; unit < unitCount && distinct <= 255; ++unit)
        if (usedUnits[unit])
            codes[unit] = std::uint8_t(++distinct);
    m_byteNames = distinct <= 255;
    if (m_byteNames) {
        m_byteArena.resize(names.size());
        std::size_t next = 0;
        for (std::size_t row = 0; row < m_codes.size(); ++row) {
            m_byteArena[next++] = 0;
            // One byte is written per unit, so positions stay the same and `m_nameStarts` serves
            // either arena.
            for (std::size_t i = m_nameStarts[row]; i < m_nameStarts[row + 1] - 1; ++i)
                m_byteArena[next++] = char(codes[names[i]]);
        }
        m_byteArena[next] = 0;
        m_unitCodes = std::move(codes);
        return;
    }
    const auto unused = std::find(usedUnits.begin(), usedUnits.end(), false);
    // Every one of the 65536 units in use would take a catalogue of that many distinct characters;
    // the separator then stays 0 and a match could span two names, which only widens the result.
    m_wideSeparator = unused == usedUnits.end() ? u'\0' : char16_t(unused - usedUnits.begin());
    m_wideArena = names;
    for (std::size_t row = 0; row <= m_codes.size(); ++row)
        m_wideArena[m_nameStarts[row] - 1] = m_wideSeparator;
}

void CatalogueIndex::buildExactTable(const ProductCache &products) {
    // A product adds at most two keys, so at least half the slots stay 0 and every probe ends.
    // Three products ask for 13 slots and get 16, for at most 6 keys.
    m_exact.assign(powerOfTwoAtLeast(std::size_t(products.size()) * 4 + 1), 0);
    // Rows are counted again here, so `products` must iterate in the same order as in the
    // constructor.
    Row row = 0;
    for (const auto &[code, product] : products) {
        addExactKey(code, row);
        if (!product.barcode.isEmpty() && product.barcode != code)
            addExactKey(product.barcode, row);
        ++row;
    }
}

// Linear probing: a taken slot passes the key on to the next, wrapping at the end. Slots hold row
// + 1 because 0 means empty, and equal keys of different products each take a slot.
void CatalogueIndex::addExactKey(QStringView key, Row row) {
    const std::size_t mask = m_exact.size() - 1;
    std::size_t i = qHash(key) & mask;
    while (m_exact[i] != 0)
        i = (i + 1) & mask;
    m_exact[i] = row + 1;
}

std::vector<Row> CatalogueIndex::filter(const ProductCache &products, QStringView categoryId,
                                        QStringView searchText) const {
    // The category counts only while there is no search text; a text search covers the whole
    // catalogue.
    if (searchText.isEmpty())
        return rowsOfCategory(categoryId);
    return unionOf(rowsWithNameContaining(searchText), rowsByCodeOrBarcode(products, searchText));
}

std::vector<Row> CatalogueIndex::rowsWithNameContaining(QStringView searchText) const {
    if (searchText.isEmpty())
        return allRows();
    if (m_codes.empty())
        return {};
    return rowsByName(searchText.toString().toLower());
}

std::vector<Row> CatalogueIndex::allRows() const {
    std::vector<Row> rows(m_codes.size());
    for (Row row = 0; row < rows.size(); ++row)
        rows[row] = row;
    return rows;
}

// An empty id means every row, an unknown one none. Rows were appended in catalogue order, so they
// are already ascending.
std::vector<Row> CatalogueIndex::rowsOfCategory(QStringView categoryId) const {
    if (categoryId.isEmpty())
        return allRows();
    const auto found = m_categoryRows.constFind(categoryId.toString());
    return found == m_categoryRows.cend() ? std::vector<Row>() : found.value();
}

std::vector<Row> CatalogueIndex::rowsByName(const QString &loweredText) const {
    if (m_byteNames) {
        std::string needle;
        needle.reserve(std::size_t(loweredText.size()));
        for (const QChar unit : loweredText) {
            // Code 0 must end the search here: put into the needle, it would match separators
            // instead of a character.
            const std::uint8_t code = m_unitCodes[unit.unicode()];
            if (code == 0)
                return {}; // a character that no name has
            needle += char(code);
        }
        return findInNames<char>(m_byteArena, needle);
    }
    const std::u16string needle(reinterpret_cast<const char16_t *>(loweredText.utf16()),
                                std::size_t(loweredText.size()));
    // A needle holding the separator could match across the boundary between two names.
    if (needle.find(m_wideSeparator) != std::u16string::npos)
        return {};
    return findInNames<char16_t>(m_wideArena, needle);
}

// One pass over the packed names: after a match, the search goes on at the next name.
template <typename Unit>
std::vector<Row> CatalogueIndex::findInNames(std::basic_string_view<Unit> arena,
                                             std::basic_string_view<Unit> needle) const {
    std::vector<Row> rows;
    Row row = 0;
    std::size_t from = 0;
    const auto rowCount = Row(m_codes.size());
    while (row < rowCount) {
        const std::size_t at = arena.find(needle, from);
        if (at == arena.npos)
            break;
        // Moves on to the name that holds the match. With starts 1, 4 and 6, a match at 4 passes
        // row 0, whose next start is 4, and stops at row 1, whose next start is 6. Neither `row`
        // nor `from` goes back, so rows come out ascending and once each.
        while (m_nameStarts[row + 1] <= at)
            ++row;
        rows.push_back(row);
        from = m_nameStarts[++row];
    }
    return rows;
}

std::vector<Row> CatalogueIndex::rowsByCodeOrBarcode(const ProductCache &products, QStringView text) const {
    std::vector<Row> rows;
    if (m_exact.empty() || text.isEmpty())
        return rows;
    const std::size_t mask = m_exact.size() - 1;
    // Probes from the slot where `addExactKey` began for this key and goes on after a match, since
    // several products may share a barcode. Slots met on the way can belong to other keys, hence
    // the comparison with the real code and barcode.
    for (std::size_t i = qHash(text) & mask; m_exact[i] != 0; i = (i + 1) & mask) {
        const Row row = m_exact[i] - 1;
        if (m_codes[row] == text) {
            rows.push_back(row);
            continue;
        }
        const Product *product = products.find(m_codes[row]);
        if (product && product->barcode == text)
            rows.push_back(row);
    }
    // Matches come in slot order, while `unionOf` needs ascending rows. A row can also turn up
    // twice: searching for its code matches at the slot of its barcode too, if the probe passes
    // both.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace tovira
