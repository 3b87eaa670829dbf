/*
 * Looks a type up in a small constant table and gives its display text, or the type itself when no
 * entry matches.
 */
#include "utils/operationType.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <utility>

namespace tovira {

namespace {
// Compared exactly, letter case included: the back office always sends these spellings.
constexpr std::array<std::pair<QStringView, QStringView>, 7> displayNames{{
    {u"Продажа", u"Продаж"},
    {u"Возврат", u"Повернення"},
    {u"Видача", u"Видача"},
    {u"Внесение", u"Внесення"},
    {u"open", u"Відкриття зміни"},
    {u"close", u"Закриття зміни"},
    {u"Zrep", u"Z-звіт"},
}};
} // namespace

QString operationTypeName(const QString &type) {
    // Exact match only: "open" is found, "Open" falls through and is returned unchanged.
    const auto found = std::find_if(displayNames.begin(), displayNames.end(),
                                    [&type](const auto &entry) { return entry.first == type; });
    // The table holds views of literals; toString makes the QString the caller owns.
    return found == displayNames.end() ? type : found->second.toString();
}

} // namespace tovira
