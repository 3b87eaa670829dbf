#pragma once
// A till signed in at the local back office with the demo shop, its catalogue loaded, that sells
// what its cart holds as the payment screen would: the cart's sale map, the payments and the refund
// fields, through "rro/sale".
#include "catalogue/catalogueLoader.h"
#include "config/saleMap.h"
#include "dashboard/dashboardFixture.h"
#include "sales/salesOperations.h"
#include "text/jsonText.h"
#include "text/numberText.h"

#include <boost/json/array.hpp>
#include <optional>

namespace tovira {

struct TillPaymentLine {
    QString label;
    QString payCode;
    QString value;
    QString rrn; // the acquirer's id of a card payment
};

class HistoryDesk : public DashboardFixture {
public:
    using DashboardFixture::DashboardFixture;

    // Signed in with the user and the catalogue loaded.
    bool ready() {
        return signIn() && QCoro::waitFor(loadUser(till.api, till.config)) &&
               QCoro::waitFor(loadProducts(till.api, till.settings, till.config));
    }

    // The demo shop's product code of that name ("" when there is none).
    QString code(const QString &name) const {
        const Product *found = product(name);
        return found ? found->code : QString();
    }

    // Sells (or refunds) the cart as it stands, paid as given; the issued check or nothing.
    std::optional<Check> sellCart(const QList<TillPaymentLine> &payments,
                                  const QString &comment = QString()) {
        Config &config = till.config;
        SaleMap map = buildSaleMap(config, comment);
        map.insert(QStringLiteral("created_by"), config.session.userId());
        map.insert(QStringLiteral("modified_by"), config.session.userId());
        map.insert(QStringLiteral("payments"), paymentsText(payments));
        map.insert(QStringLiteral("is_refund"),
                   config.sale.isRefund() ? QStringLiteral("true") : QStringLiteral("false"));
        map.insert(QStringLiteral("refund_from"), config.sale.refundFrom());
        map.insert(QStringLiteral("refund_from_fiscal"), config.sale.refundFromFiscal());
        return QCoro::waitFor(sale(till.api, map));
    }

    // The cart's amount to pay, as the payment screen shows it.
    QString cartTotal() const { return num::fixed(till.config.sale.checkoutFigures().total, 2); }

    static QString paymentsText(const QList<TillPaymentLine> &payments) {
        boost::json::array array;
        for (const TillPaymentLine &line : payments) {
            boost::json::object payment;
            payment["label"] = line.label.toStdString();
            payment["fiscal"] = "1";
            payment["pay_code"] = line.payCode.toStdString();
            payment["module"] = "";
            payment["value"] = line.value.toStdString();
            payment["provided"] = "";
            payment["remains"] = "";
            payment["acquiretransid"] = line.rrn.toStdString();
            array.emplace_back(std::move(payment));
        }
        return QString::fromStdString(json::write(array, json::KeyOrder::AsStored));
    }
};

inline TillPaymentLine cash(const QString &value) {
    return {QStringLiteral("Готівка"), QStringLiteral("0"), value, QString()};
}
inline TillPaymentLine card(const QString &value, const QString &rrn) {
    return {QStringLiteral("Картка"), QStringLiteral("1"), value, rrn};
}

// The dialogs shown, as "title|message".
inline QStringList shownDialogs(const RecordingDialogs &dialogs) {
    QStringList shown;
    for (const RecordingDialogs::Shown &dialog : dialogs.shown)
        shown.append(dialog.title + u'|' + dialog.message);
    return shown;
}

} // namespace tovira
