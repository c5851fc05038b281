#include "platform/net/MultipartFormData.h"

#include <QUrl>
#include <QUuid>

namespace platform {

namespace {

// RFC 2046 bcharsnospace, which is all a boundary needs; it may not end in a space, so none is
// allowed at all.
bool isValidBoundary(const QString &boundary)
{
    if (boundary.isEmpty() || boundary.size() > 70)
        return false;
    static const QString kAllowed = QStringLiteral("'()+_,-./:=?");
    for (const QChar c : boundary) {
        const bool alphanumeric = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                                  || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                                  || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!alphanumeric && !kAllowed.contains(c))
            return false;
    }
    return true;
}

// A name or file name inside a quoted Content-Disposition parameter: quotes and line breaks are
// percent-encoded, so no value can end the header or start another.
QByteArray quoted(const QString &value)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return '"' + out + '"';
}

// A header value on its own line: line breaks would start a new header, so they go.
QByteArray singleLine(const QString &value)
{
    QByteArray out = value.toUtf8();
    out.replace('\r', "").replace('\n', "");
    return out;
}

} // namespace

MultipartFormData::MultipartFormData(QString boundary)
    : m_boundary(std::move(boundary))
{
    if (!isValidBoundary(m_boundary))
        m_boundary = QStringLiteral("svk-boundary-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void MultipartFormData::appendField(const QString &name, const QString &value)
{
    m_parts.append({name, value.toUtf8(), {}, {}, false});
}

void MultipartFormData::appendFile(const QString &name, const QByteArray &data, const QString &fileName,
                                   const QString &contentType)
{
    m_parts.append({name, data, fileName, contentType, true});
}

QString MultipartFormData::contentType() const
{
    return QStringLiteral("multipart/form-data; boundary=") + m_boundary;
}

bool MultipartFormData::hasFiles() const
{
    for (const auto &part : m_parts) {
        if (part.isFile)
            return true;
    }
    return false;
}

QByteArray MultipartFormData::body() const
{
    const QByteArray boundary = m_boundary.toLatin1();
    QByteArray body;
    for (const auto &part : m_parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quoted(part.name);
        if (part.isFile) {
            body += "; filename=" + quoted(part.fileName) + "\r\n";
            body += "Content-Type: "
                    + (part.contentType.isEmpty() ? QByteArray("application/octet-stream") : singleLine(part.contentType));
        }
        body += "\r\n\r\n";
        body += part.data;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

QByteArray MultipartFormData::urlEncodedFields() const
{
    QByteArray body;
    for (const auto &part : m_parts) {
        if (part.isFile)
            continue;
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(part.name) + '=' + QUrl::toPercentEncoding(QString::fromUtf8(part.data));
    }
    return body;
}

} // namespace platform
