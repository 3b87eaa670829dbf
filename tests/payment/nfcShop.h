#pragma once
// A till signed in to the in-process local back office, its sale journal in a temporary folder and
// its NFC card flows handed to the payment screen, with one piece of goods in the cart.
#include "common/saleSeams.h"
#include "dashboard/dashboardFixture.h"
#include "payment/nfcAcquiring.h"
#include "payment/paymentActivityState.h"
#include "sales/saleJournal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <memory>

namespace tovira::nfcTest {

class NfcShop {
public:
    NfcShop() {
        till().context.saleJournal = &journal;
        till().context.acquiring = &modules;
    }

    TillFixture &till() { return shop.till; }

    // Signed in with the catalogue loaded and the flows added; false when the back office did not answer.
    bool ready(NfcAcquiring &nfc) {
        modules.add(NfcAcquiring::privatModule, nfc);
        modules.add(NfcAcquiring::monoModule, nfc);
        return shop.signIn() && (loaded = shop.openLoaded()) != nullptr;
    }

    // The key of the payment type of `module` in the user's list.
    QString keyOf(const QString &module) {
        for (const auto &[key, type] : till().config.catalogue.paymentTypes())
            if (type.value(4) == module)
                return key;
        return {};
    }

    // Puts one piece of goods that needs neither weight nor excise label in the cart.
    void fillCart() {
        for (const auto &[code, product] : till().config.catalogue.products()) {
            const AddedProduct added = till().config.sale.addProduct(product);
            if (!added.needsWeight && !added.needsExciseLabel && till().config.sale.cartSumWithDiscount() > 0)
                return;
            till().config.sale.removeLine(code);
        }
    }

    // The payment screen of the cart, its whole total on the card of `module`.
    std::unique_ptr<PaymentActivityState> cardSale(const QString &module) {
        fillCart();
        auto state = std::make_unique<PaymentActivityState>(till().context,
                                                            PaymentArgs{buildSaleMap(till().config, "")});
        state->selectPayType(keyOf(module));
        return state->canPay() ? std::move(state) : nullptr;
    }

    // The bank's word on the invoice of `token` ("paid" or "declined"), as the acquiring app gives it.
    int bankSays(const QString &word, const QString &token) {
        QUrl url = shop.server.baseUrl().resolved(QUrl("/control/acquiring/" + word));
        url.setQuery(QUrlQuery{{"token", token}});
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
            return 0;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // The "q" of the last request to `operation`, read back from its signed token.
    QJsonObject lastQuery(const QString &operation) {
        const QList<QUrl> &urls = till().network.urls;
        for (auto url = urls.crbegin(); url != urls.crend(); ++url) {
            if (!url->path().endsWith(operation))
                continue;
            const QString token = QUrlQuery(*url).queryItemValue("j");
            const QByteArray claims =
                QByteArray::fromBase64(token.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
            return QJsonDocument::fromJson(claims).object().value("q").toObject();
        }
        return {};
    }

    // The screens opened as the completion screen, with the check each was given.
    QList<CompleteArgs> completions() const {
        QList<CompleteArgs> opened;
        for (const RecordingNavigator::Step &step : shop.till.navigator.steps)
            if (step.id == ScreenId::Complete)
                opened.append(step.args.value<CompleteArgs>());
        return opened;
    }

    DashboardFixture shop;
    QTemporaryDir folder;
    SaleJournal journal{folder.path()};
    AcquiringModules modules;
    std::unique_ptr<DashBoardActivityState> loaded;
};

} // namespace tovira::nfcTest
