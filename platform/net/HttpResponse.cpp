/*
 * Builds a response head and derives the MIME type, charset and length from its headers once, at
 * construction. Changing the public header fields later does not update them.
 */
#include "platform/net/HttpResponse.h"

namespace platform {

HttpResponse::HttpResponse(QUrl url, int statusCode, HttpHeaders headers)
    : url(std::move(url))
    , statusCode(statusCode)
    , allHeaderFields(std::move(headers))
{
    // Read from the member, because the `headers` parameter has been moved from.
    const QString contentType = allHeaderFields.value(QStringLiteral("Content-Type"));
    const QStringList parts = contentType.split(QLatin1Char(';'));
    mimeType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf(QLatin1Char('='));
        // `text/html; Charset="UTF-8"` yields "utf-8": the name matches in any case and the quotes
        // are stripped.
        if (equals > 0 && parameter.left(equals).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive) == 0) {
            QString value = parameter.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            textEncodingName = value.toLower();
        }
    }
    bool ok = false;
    const qint64 length = allHeaderFields.value(QStringLiteral("Content-Length")).trimmed().toLongLong(&ok);
    // A missing, unparsable or negative length becomes -1, while 0 remains a known length.
    expectedContentLength = ok && length >= 0 ? length : -1;
}

} // namespace platform
