#pragma once
#include "acquiringHost/appAnswers.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>
#include <chrono>
#include <optional>

namespace tovira::acquiring {

// Tells the local back office how the bank settled an invoice, through its loopback control requests
// GET <base>/control/acquiring/paid?token=... and .../declined?token=... (200 done, 404 unknown token).
class BackOfficeControl {
public:
    explicit BackOfficeControl(QUrl base, std::chrono::milliseconds limit = std::chrono::seconds(10));

    // A reason to refuse the address: only the local back office on a loopback address is ever asked.
    static std::optional<QString> unsafeBaseError(const QUrl &base);

    QCoro::Task<InvoiceMark> mark(QString token, InvoiceAction action);

private:
    QUrl requestUrl(const QString &token, InvoiceAction action) const;

    QUrl m_base;
    std::chrono::milliseconds m_limit;
    QNetworkAccessManager m_network;
};

} // namespace tovira::acquiring
