/*
 * Builds the signed-in user and the records inside it from JSON by walking tables of text keys. A
 * key paired with a member fills it; a key on its own is checked, but its value is dropped. Flat
 * records go straight through readTextRecord(), while Terminal and User drive a FieldReader
 * themselves, since they also hold nested records or lists. A failure further down, such as in the
 * store of the current terminal, leaves the whole user unread.
 */
#include "models/account.h"

#include "models/fieldReading.h"
#include "text/jsonText.h"

#include <QDebug>

namespace tovira {

using fields::FieldReader;
using fields::ListShape;
using fields::TextField;

namespace {

constexpr TextField<Store> storeFields[] = {
    {"label", &Store::label},
    {"phone", &Store::phone},
    {"id"},
    {"owner"},
    {"address"},
    {"status"},
    {"type"},
    {"datetime"},
    {"org_id"},
};

// "address" is not listed because it is an object, not a text; Terminal::fromJson() reads it
// separately.
constexpr TextField<Terminal> terminalFields[] = {
    {"id", &Terminal::id},
    {"terminal_no", &Terminal::terminalNo},
    {"label", &Terminal::label},
    {"num_fiscal", &Terminal::numFiscal},
    {"fiscal_mode", &Terminal::fiscalMode},
    {"org_id"},
    {"status"},
    {"param_shift_autoclose"},
    {"param_show_receipt"},
    {"param_autoprint_receipt"},
    {"param_autocollection_on_close"},
    {"param_send_zrep_on_close"},
    {"cashdesknum"},
    {"name"},
    {"ordernum"},
    {"pointnm"},
    {"pointaddr"},
    {"orgnm"},
    {"ipn"},
    {"tin"},
};

constexpr TextField<PaymentType> paymentTypeFields[] = {
    {"id", &PaymentType::id},     {"label", &PaymentType::label},   {"fiscal", &PaymentType::fiscal},
    {"code", &PaymentType::code}, {"module", &PaymentType::module},
};

// A unit or tax group may carry its own "id"; it is held to the text rule like every other key.
constexpr TextField<Unit> unitFields[] = {
    {"units_code", &Unit::units_code},
    {"units_name", &Unit::units_name},
    {"id"},
};

// The percentages are kept as texts, so code that calculates with them has to parse them first.
constexpr TextField<TaxGroup> taxGroupFields[] = {
    {"group_id", &TaxGroup::group_id},       {"group_name", &TaxGroup::group_name},
    {"tax_letters", &TaxGroup::tax_letters}, {"tax_prc", &TaxGroup::tax_prc},
    {"excise_prc", &TaxGroup::excise_prc},   {"id"},
};

constexpr TextField<User> userFields[] = {
    {"id", &User::id},     {"email", &User::email}, {"org_id", &User::orgId},
    {"name", &User::name}, {"sname", &User::sname}, {"cashiername", &User::cashiername},
    {"tin", &User::tin},
};

// "org" must be an object; its "paytypes" is the list of payment types.
void readPaymentTypes(FieldReader &reader, QList<PaymentType> &into) {
    const boost::json::object *org = reader.requiredObject("org");
    if (!org)
        return;
    QString innerError;
    // The inner reader reports into its own text, so that failNested() can pass the reason on
    // under "org" and the caller learns where in the answer it arose. `innerError` is declared
    // before the reader that points to it and so outlives it.
    FieldReader orgReader(*org, &innerError);
    orgReader.list("paytypes", ListShape::Array, into, &PaymentType::fromJson);
    if (!orgReader.ok())
        reader.failNested("org", innerError);
}

} // namespace

std::optional<Store> Store::fromJson(const boost::json::object &object, QString *error) {
    return fields::readTextRecord(object, storeFields, error);
}

QString Store::toString() const {
    return QStringLiteral("Store label: ") + label + QStringLiteral(", phone: ") + phone;
}

std::optional<Terminal> Terminal::fromJson(const boost::json::object &object, QString *error) {
    Terminal terminal;
    FieldReader reader(object, error);
    reader.texts<Terminal>(terminal, terminalFields);
    reader.record("address", terminal.address, &Store::fromJson);
    // The steps above do not return early; the reader keeps their outcome, and the terminal comes
    // out here only if its texts and its address could be read.
    return reader.result(std::move(terminal));
}

QString Terminal::toString() const {
    return QStringLiteral("Terminal:toString()--- id: ") + id + QStringLiteral(", terminalNo: ") +
           terminalNo + QStringLiteral(" address: ") + address.toString() + QStringLiteral(",  label: ") +
           label + QStringLiteral(", fiscalMode: ") + fiscalMode + QStringLiteral(",  numFiscal: ") +
           numFiscal + QStringLiteral(" ");
}

std::optional<PaymentType> PaymentType::fromJson(const boost::json::object &object, QString *error) {
    // Written before the reading, so the log also shows an object that is then turned down.
    qDebug().noquote() << "PaymentType"
                       << QString::fromStdString(json::write(object, json::KeyOrder::AsStored));
    return fields::readTextRecord(object, paymentTypeFields, error);
}

std::optional<Unit> Unit::fromJson(const boost::json::object &object, QString *error) {
    return fields::readTextRecord(object, unitFields, error);
}

std::optional<TaxGroup> TaxGroup::fromJson(const boost::json::object &object, QString *error) {
    return fields::readTextRecord(object, taxGroupFields, error);
}

std::optional<User> User::fromJson(const boost::json::object &object, QString *error) {
    User user;
    FieldReader reader(object, error);
    reader.texts<User>(user, userFields);
    reader.record("current_terminal", user.currentTerminal, &Terminal::fromJson);
    readPaymentTypes(reader, user.paytypes);
    // Units and tax groups come as objects, not arrays: members "1" and "2" give a list of two,
    // and the member names themselves are not kept.
    reader.list("units", ListShape::MemberValues, user.units, &Unit::fromJson);
    reader.list("tax_groups", ListShape::MemberValues, user.tax_groups, &TaxGroup::fromJson);
    return reader.result(std::move(user));
}

QString User::toString() const {
    // Leaves out the payment types, units and tax groups, so two users that differ just there
    // print the same text.
    return QStringLiteral("User.toString(): id: ") + id + QStringLiteral(", email: ") + email +
           QStringLiteral(" orgId: ") + orgId + QStringLiteral(" name: ") + name +
           QStringLiteral(" sname: ") + sname + QStringLiteral(" cashiername: ") + cashiername +
           QStringLiteral(" tin: ") + tin + QStringLiteral(" currentTerminal: ") + currentTerminal.toString();
}

} // namespace tovira
