/*
 * Turns a shift record from JSON into text fields and two lists of payment totals, and writes part
 * of it back. Two tables pair keys with members: Shift::fromJson walks both, while Shift::toJson
 * walks only the first, so the table a key stands in decides whether it is written out. Only the
 * payment lists can make the reading fail, since the text fields take whatever textForm gives.
 */
#include "models/shift.h"

#include "models/fieldReading.h"

namespace tovira {

using fields::jsonText;

namespace {

struct ShiftText {
    std::string_view key;
    QString Shift::*member;
};

// In the order of the diagnostic form.
constexpr ShiftText shiftTexts[] = {
    {"id", &Shift::id},
    {"terminal_no", &Shift::terminal_no},
    {"terminal_num_fiscal", &Shift::terminal_num_fiscal},
    {"terminal_fiscal_mode", &Shift::terminal_fiscal_mode},
    {"deposit_total", &Shift::deposit_total},
    {"withdraw_total", &Shift::withdraw_total},
    {"sales_total", &Shift::sales_total},
    {"return_total", &Shift::return_total},
    {"shift_fiscal", &Shift::shift_fiscal},
    {"cash_lefts", &Shift::cash_lefts},
    {"open", &Shift::open},
    {"open_user", &Shift::open_user},
    {"check_count", &Shift::check_count},
};

// Kept apart from shiftTexts so that fromJson fills these two and toJson leaves them out.
constexpr ShiftText closingTexts[] = {
    {"close", &Shift::close},
    {"z_fiscal", &Shift::z_fiscal},
};

// A value that has no length (a number, a boolean) or a non-empty array or text is no list of totals.
bool isEmptyOfItsKind(const boost::json::value &value) {
    // An empty object falls to the default branch too; readPays then accepts it as an object and
    // adds nothing.
    switch (value.kind()) {
    case boost::json::kind::null:
        return true;
    case boost::json::kind::array:
        return value.get_array().empty();
    case boost::json::kind::string:
        return value.get_string().empty();
    default:
        return false;
    }
}

// The totals per payment type under `key`; false, with the reason in `*error`, when unreadable.
bool readPays(const boost::json::object &object, std::string_view key, QList<Pay> &into, QString *error) {
    const boost::json::value *value = object.if_contains(key);
    // A missing key, null, [] and "" all count as no totals and leave the list as it was.
    if (!value || isEmptyOfItsKind(*value))
        return true;
    if (!value->is_object()) {
        if (error)
            *error = fields::textFromUtf8(key) + QStringLiteral(": ") +
                     fields::wrongKind(value->kind(), QStringLiteral("an object"));
        return false;
    }
    for (const auto &member : value->get_object())
        into.append({fields::textFromUtf8(member.key()), fields::textForm(&member.value())});
    return true;
}

} // namespace

boost::json::object Pay::toJson() const {
    boost::json::object object;
    object["label"] = jsonText(label);
    object["value"] = jsonText(value);
    return object;
}

std::optional<Shift> Shift::fromJson(const boost::json::object &object, QString *error) {
    Shift shift;
    for (const auto &[key, member] : shiftTexts)
        shift.*member = fields::textForm(object.if_contains(key));
    for (const auto &[key, member] : closingTexts)
        shift.*member = fields::textForm(object.if_contains(key));
    // The || stops at the first unreadable list, so the error names that key; "return" is not
    // looked at once "sales" has failed.
    if (!readPays(object, "sales", shift.sales, error) || !readPays(object, "return", shift.returns, error))
        return std::nullopt;
    return shift;
}

boost::json::object Shift::toJson() const {
    boost::json::object object;
    for (const auto &[key, member] : shiftTexts)
        object[key] = jsonText(this->*member);
    return object;
}

} // namespace tovira
