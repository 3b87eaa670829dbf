/*
 * Reads sale records from JSON by walking one table of keys, so the table alone decides which
 * values are kept, which are read and dropped, and in what order. Sale::fromJson reads one record
 * through a FieldReader, and Sales::fromJson passes that function to readWrapper as the reader of
 * the list's elements. Sale::keys lends the same table to other readers, so a key added here
 * reaches them too.
 */
#include "models/sale.h"

namespace tovira {

namespace {

// An entry with just a key has a null member and goes through ignoredText.
constexpr Sale::Key saleKeys[] = {
    {"id", &Sale::id},
    {"guid", &Sale::guid},
    {"name", &Sale::name},
    {"phone", &Sale::phone},
    {"discount", &Sale::discount},
    {"sum", &Sale::sum},
    {"comment", &Sale::comment},
    {"created", &Sale::created},
    {"operation_type", &Sale::operation_type},
    {"paytype", &Sale::paytype},
    {"payments", &Sale::payments},
    {"ordertaxnum", &Sale::ordertaxnum},
    {"is_refund", nullptr, true},
    {"customer_u_id"},
    {"subtotal"},
    {"percentage"},
    {"cash"},
    {"card"},
    {"check"},
    {"voucher"},
    {"store_credit"},
    {"paytm"},
    {"refund_from"},
    {"refund_from_fiscal"},
    {"pay_later"},
    {"other"},
    {"change"},
    {"store_u_id"},
    {"status"},
    {"created_by"},
    {"modified_by"},
    {"modified_date_time"},
    {"rro_shift"},
    {"cat"},
    {"ticket_id"},
    {"partner_id"},
    {"user"},
    {"offline"},
    {"numfiscal"},
    {"cashdesknum"},
    {"prro_result_if_error"},
    {"local_link"},
    {"local_link_qr_base64"},
};

} // namespace

std::span<const Sale::Key> Sale::keys() {
    return saleKeys;
}

std::optional<Sale> Sale::fromJson(const boost::json::object &object, QString *error) {
    Sale sale;
    fields::FieldReader reader(object, error);
    for (const Key &key : saleKeys) {
        // The flag is tested first because is_refund also has a null member and would otherwise be
        // read as an ignored text.
        if (key.isFlag)
            reader.ignoredBoolean(key.key);
        else if (key.member)
            reader.text(key.key, sale.*key.member);
        else
            reader.ignoredText(key.key);
    }
    return reader.result(std::move(sale));
}

std::optional<Sales> Sales::fromJson(const boost::json::object &answer, QString *error) {
    return fields::readWrapper<Sales>(answer, fields::ListShape::Array, &Sale::fromJson, error);
}

} // namespace tovira
