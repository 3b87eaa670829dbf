#pragma once
#include "config/config.h"

namespace tovira::paymentTest {

inline PaymentType payType(const QString &id, const QString &label, const QString &code,
                           const QString &module) {
    return PaymentType{
        .id = id, .label = label, .fiscal = QStringLiteral("1"), .code = code, .module = module};
}

// Cash first, a plain card, then one card of each acquiring module, as the user record lists them.
inline void useShopPaymentTypes(Config &config) {
    User user;
    user.paytypes = {
        payType("11", "Готівка", "0", ""),
        payType("12", "Картка", "2", ""),
        payType("13", "Термінал", "3", "pos_terminal_privat"),
        payType("14", "NFC Приват", "4", "nfc_privat_acquiring"),
        payType("15", "NFC Моно", "5", "nfc_mono_acquiring"),
    };
    config.catalogue.applyUser(user);
}

} // namespace tovira::paymentTest
