/*
 * Swaps each character of a text through a fixed table that pairs a Cyrillic letter with the Latin
 * character on its key. The text keeps its length and order. Two Cyrillic letters can share a key,
 * so the change cannot be undone: "ы" and "і" both give "s".
 */
#include "utils/keyboardLayout.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tovira {

namespace {

// The 63 keys. Lower-case э, upper-case Х and Ъ, ё, ї, є and ґ are deliberately absent.
constexpr std::array<std::pair<char16_t, char16_t>, 63> keyPairs{{
    {u'й', u'q'}, {u'ц', u'w'}, {u'у', u'e'}, {u'к', u'r'}, {u'е', u't'}, {u'н', u'y'}, {u'г', u'u'},
    {u'ш', u'i'}, {u'щ', u'o'}, {u'з', u'p'}, {u'х', u'['}, {u'ъ', u']'}, {u'ф', u'a'}, {u'ы', u's'},
    {u'в', u'd'}, {u'а', u'f'}, {u'п', u'g'}, {u'р', u'h'}, {u'о', u'j'}, {u'л', u'k'}, {u'д', u'l'},
    {u'ж', u';'}, {u'я', u'z'}, {u'ч', u'x'}, {u'с', u'c'}, {u'м', u'v'}, {u'и', u'b'}, {u'т', u'n'},
    {u'ь', u'm'}, {u'б', u','}, {u'ю', u'.'}, {u'і', u's'}, {u'Й', u'Q'}, {u'Ц', u'W'}, {u'У', u'E'},
    {u'К', u'R'}, {u'Е', u'T'}, {u'Н', u'Y'}, {u'Г', u'U'}, {u'Ш', u'I'}, {u'Щ', u'O'}, {u'З', u'P'},
    {u'Ф', u'A'}, {u'Ы', u'S'}, {u'В', u'D'}, {u'А', u'F'}, {u'П', u'G'}, {u'Р', u'H'}, {u'О', u'J'},
    {u'Л', u'K'}, {u'Д', u'L'}, {u'Ж', u':'}, {u'Э', u'"'}, {u'Я', u'Z'}, {u'Ч', u'X'}, {u'С', u'C'},
    {u'М', u'V'}, {u'И', u'B'}, {u'Т', u'N'}, {u'Ь', u'M'}, {u'Б', u'<'}, {u'Ю', u'>'}, {u'І', u'S'},
}};

// A linear search by exact code unit, so each letter case needs its own entry: "ж" gives ";" and
// "Ж" gives ":".
QChar latinOnTheSameKey(QChar c) {
    const auto found = std::find_if(keyPairs.begin(), keyPairs.end(),
                                    [c](const auto &pair) { return pair.first == c.unicode(); });
    // A character outside the table, such as a digit, comes back as it is.
    return found == keyPairs.end() ? c : QChar(found->second);
}

} // namespace

QString translateCyrillicToLatin(const QString &text) {
    // Works on a copy, so the caller's text stays unchanged.
    QString latin = text;
    for (QChar &c : latin)
        c = latinOnTheSameKey(c);
    return latin;
}

} // namespace tovira
