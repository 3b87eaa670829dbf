/*
 * Converts HTTP bodies between the charset their Content-Type names and the text or UTF-8 bytes
 * that callers parse, and builds request addresses. charsetOf() feeds both body readers, and
 * utf8Body() goes through bodyText() only when the body does not name UTF-8. No state is shared,
 * so the functions can be called in any order.
 */
#include "api/httpBody.h"

#include <QList>
#include <QLoggingCategory>
#include <QStringDecoder>

namespace tovira::http {

Q_LOGGING_CATEGORY(lcHttp, "tovira.http")

QByteArray charsetOf(const QByteArray &contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    // Part 0 is the media type, so the search starts after it: `text/html; Charset="UTF-8"` gives
    // `UTF-8`.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && parameter.left(equals).trimmed().compare("charset", Qt::CaseInsensitive) == 0) {
            QByteArray name = parameter.mid(equals + 1).trimmed();
            // The size test keeps a lone quote from serving as both the opening and the closing
            // one.
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return {};
}

QString bodyText(const QByteArray &body, const QByteArray &contentType) {
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        // Stateless: a sequence cut short at the end reads as U+FFFD, as QString::fromUtf8 reads it,
        // instead of waiting in the decoder for bytes that never come.
        QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
        if (decoder.isValid())
            return decoder.decode(body);
        qCWarning(lcHttp) << "unknown charset" << charset << "- read as ISO-8859-1";
    }
    return QString::fromLatin1(body);
}

QByteArray utf8Body(const QByteArray &body, const QByteArray &contentType) {
    const QByteArray charset = charsetOf(contentType);
    if (charset.compare("utf-8", Qt::CaseInsensitive) == 0 ||
        charset.compare("utf8", Qt::CaseInsensitive) == 0)
        return body;
    // With no charset named, the byte E9 is read as "é" and leaves as C3 A9.
    return bodyText(body, contentType).toUtf8();
}

std::string_view withoutByteOrderMark(std::string_view utf8) {
    constexpr std::string_view mark = "\xef\xbb\xbf";
    return utf8.substr(0, mark.size()) == mark ? utf8.substr(mark.size()) : utf8;
}

QUrl address(const QUrl &base, const QString &path, const QUrlQuery &query) {
    QUrl url = base;
    QString basePath = base.path();
    // All trailing slashes go before one is put back: "/api//" with "1.0/x" gives "/api/1.0/x",
    // and an empty base path gives "/1.0/x".
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + u'/' + path);
    url.setQuery(query);
    return url;
}

} // namespace tovira::http
