/*
 * Reports a settled invoice to the back office with one GET request and reduces the reply to an
 * InvoiceMark. The base address is taken as given by the constructor, so unsafeBaseError has to be
 * asked first. From there mark builds the address, waits up to the limit, and maps status 200 to
 * Done, 404 to UnknownInvoice and the rest to OfficeUnreachable. Failures are noted on stderr
 * without the token.
 */
#include "acquiringHost/backOfficeControl.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTextStream>
#include <memory>

namespace tovira::acquiring {

namespace {

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name other than localhost does not parse as an address and gives a null one, so it is
    // refused without a DNS lookup.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A transfer error may quote the address, and with it the token.
QString redacted(QString text, const QString &token) {
    // Replacing an empty string would insert the marker around each character of the message.
    if (token.isEmpty())
        return text;
    // The token may stand in the message as it is or as it was encoded for the address: "a+b" also
    // appears as "a%2Bb".
    return text.replace(token, QLatin1String("<token>"))
        .replace(QString::fromLatin1(QUrl::toPercentEncoding(token)), QLatin1String("<token>"));
}

void note(const QString &text) {
    QTextStream(stderr) << "tovira-acquiring-host: " << text << Qt::endl;
}

} // namespace

BackOfficeControl::BackOfficeControl(QUrl base, std::chrono::milliseconds limit)
    : m_base(std::move(base))
    , m_limit(limit) {
    // Loopback only: no proxy from the environment may stand in between.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

std::optional<QString> BackOfficeControl::unsafeBaseError(const QUrl &base) {
    const QString scheme = base.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && isLoopbackHost(base.host()))
        return std::nullopt;
    return QStringLiteral("--backoffice must be the local back office on a loopback address, "
                          "such as http://127.0.0.1:8765; refused: %1")
        .arg(base.toString());
}

QUrl BackOfficeControl::requestUrl(const QString &token, InvoiceAction action) const {
    QString path = m_base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += action == InvoiceAction::MarkPaid ? QLatin1String("/control/acquiring/paid")
                                              : QLatin1String("/control/acquiring/declined");
    QUrl url = m_base;
    url.setPath(path);
    // Encoding keeps a "&", "+" or "#" in the token from being read as part of the address.
    url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(token)));
    return url;
}

// The token is taken by value because the coroutine outlives the call that started it.
QCoro::Task<InvoiceMark> BackOfficeControl::mark(QString token, InvoiceAction action) {
    if (action == InvoiceAction::None)
        co_return InvoiceMark::Done;
    // The token is a payment token: it stays out of every message.
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(
        m_network.get(QNetworkRequest(requestUrl(token, action))));
    // False means that the time ran out, not that the request failed; a failed request also counts
    // as finished and is sorted by status below.
    if (!co_await qCoro(reply.get()).waitForFinished(m_limit)) {
        reply->abort();
        note(QStringLiteral("the back office gave no answer within %1 ms").arg(m_limit.count()));
        co_return InvoiceMark::OfficeUnreachable;
    }
    // Without an HTTP reply the attribute is missing and converts to 0, which selects the "cannot
    // be reached" message below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200)
        co_return InvoiceMark::Done;
    if (status == 404) {
        note(QStringLiteral("the back office knows no invoice for this token"));
        co_return InvoiceMark::UnknownInvoice;
    }
    note(status ? QStringLiteral("the back office answered HTTP %1").arg(status)
                : QStringLiteral("the back office cannot be reached: %1")
                      .arg(redacted(reply->errorString(), token)));
    co_return InvoiceMark::OfficeUnreachable;
}

} // namespace tovira::acquiring
