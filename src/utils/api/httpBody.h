#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <string_view>

namespace tovira::http {

// The charset parameter of a Content-Type value, unquoted; empty when none is named.
QByteArray charsetOf(const QByteArray &contentType);

// A body as text in the charset its Content-Type names. HTTP reads text without a named charset as
// ISO-8859-1; an unknown name is read the same way.
QString bodyText(const QByteArray &body, const QByteArray &contentType);

// The same text as UTF-8 bytes. A body that names UTF-8 is handed over as it came, without a copy or
// a pass over it: a reader that meets a malformed sequence must read it through QString::fromUtf8
// (as bodyText would) to see what bodyText sees.
QByteArray utf8Body(const QByteArray &body, const QByteArray &contentType);

// `utf8` without the byte-order mark it may start with: a UTF-8 text may carry one, JSON may not.
std::string_view withoutByteOrderMark(std::string_view utf8);

// `base` with `path` appended to its own path (a trailing "/" of the base is not doubled) and `query`.
QUrl address(const QUrl &base, const QString &path, const QUrlQuery &query);

} // namespace tovira::http
