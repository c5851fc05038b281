/*
 * Takes the text after a link's scheme, escapes it for a URL query, and adds query text to an
 * address, working on the encoded form of both.
 */
#include "app/cards/LinkText.h"

namespace svk {

namespace {
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isQueryAllowed(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    static const QByteArray others("-._~!$&'()*+,;=:@/?");
    return others.contains(c);
}
} // namespace

QString LinkText::resourceSpecifier(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    // Without a scheme, a colon belongs to the text itself and nothing is cut.
    const qsizetype colon = url.scheme().isEmpty() ? -1 : text.indexOf(QLatin1Char(':'));
    return colon < 0 ? text : text.mid(colon + 1);
}

QString LinkText::encodeForQuery(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    encoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // An escape already there is kept, so encoding twice changes nothing more: "%20" stays,
        // while "%zz" becomes "%25zz".
        const bool escape = c == '%' && i + 2 < bytes.size() && isHexDigit(QLatin1Char(bytes.at(i + 1))) && isHexDigit(QLatin1Char(bytes.at(i + 2)));
        if (isQueryAllowed(c) || escape) {
            encoded.append(c);
        } else {
            encoded.append('%');
            // uchar keeps bytes from 0x80 up positive, and the padding gives two digits: 0x0A
            // becomes "%0A".
            encoded.append(QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper());
        }
    }
    return QString::fromLatin1(encoded);
}

std::optional<QUrl> LinkText::appendingQuery(const QUrl &address, const QString &query)
{
    QString text = address.toString(QUrl::FullyEncoded);
    QString fragment;
    // The fragment is taken off and put back last, as a query must stand before it: "/a?x=1#top"
    // with "b=2" gives "/a?x=1&b=2#top".
    if (address.hasFragment()) {
        const qsizetype hash = text.indexOf(QLatin1Char('#'));
        fragment = text.mid(hash);
        text.truncate(hash);
    }
    if (!address.hasQuery())
        text += QLatin1Char('?');
    else if (!text.endsWith(QLatin1Char('?')) && !text.endsWith(QLatin1Char('&')))
        text += QLatin1Char('&');
    // Strict parsing refuses malformed text instead of repairing it; copyCard() then returns its
    // card unchanged.
    const QUrl result(text + query + fragment, QUrl::StrictMode);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace svk
