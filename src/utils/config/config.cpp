#include "config.h"

namespace tovira {

Config::Config(QObject *parent)
    : QObject(parent) {}

QStringList Config::cashPaymentType() {
    return {QStringLiteral("Готівка"), QStringLiteral("cash"), QStringLiteral("0"), QStringLiteral("0")};
}

void Config::clearCart() {
    isRefund = false;
    refundFrom.clear();
    refundFromFiscal.clear();
    refundFromRnn.clear();
    cart.clear();
    exciseLabels.clear();
    productDiscount.clear();
    selectedCustomer.reset();
    emit cartChanged();
}

void Config::applyUser(const User &user) {
    // Keys are positions in the user's list; a shorter list leaves the higher keys as they were.
    for (qsizetype i = 0; i < user.paytypes.size(); ++i) {
        const PaymentType &type = user.paytypes[i];
        paymentTypes.insert(QString::number(i + 1),
                            {type.label, type.id, type.fiscal, type.code, type.module});
    }

    units = user.units;
    unitsMap.clear();
    for (const Unit &unit : user.units)
        unitsMap.insert(unit.units_code, unit);

    taxGroups = user.tax_groups;
    taxGroupsMap.clear();
    for (const TaxGroup &group : user.tax_groups)
        taxGroupsMap.insert(group.group_id, group);

    cashierName = user.cashiername.isEmpty() ? user.name + u' ' + user.sname : user.cashiername;
    userId = user.id;
    orgId = user.orgId;
    terminalNo = user.currentTerminal.terminalNo;
    terminalAddress = user.currentTerminal.address.label;
    terminalLabel = user.currentTerminal.label;
    fiscalMode = user.currentTerminal.fiscalMode;
}

void Config::clearSignedInState() {
    for (QString *text :
         {&cashierName, &orgId, &userId, &terminalNo, &terminalLabel, &terminalAddress, &fiscalMode})
        text->clear();
    categories.clear();
    categoriesMap.clear();
    products.clear();
    productIndex.reset();
    customers.clear();
    clearCart();
}

} // namespace tovira
