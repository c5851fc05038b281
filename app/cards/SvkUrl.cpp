/*
 * Works out the http(s) address behind a browser link once, when the object is made, and tells
 * from it whether the internal browser takes the link.
 */
#include "app/cards/SvkUrl.h"

#include "app/shell/Constants.h"

namespace svk {

SvkUrl::SvkUrl(const QUrl &url)
    : m_rawUrl(url)
    , m_builtUrl(buildUrl(url.toString(QUrl::FullyEncoded), url.scheme()))
{
}

QString SvkUrl::buildUrl(const QString &text, const QString &scheme)
{
    QString rest = text;
    const QString prefix = scheme + QLatin1Char(':');
    if (rest.startsWith(prefix))
        rest.remove(0, prefix.size());
    if (rest.startsWith(QLatin1String("//")))
        rest.remove(0, 2);
    if (rest.startsWith(QLatin1String("https://")) || rest.startsWith(QLatin1String("http://")))
        return rest;
    return QStringLiteral("https://") + rest;
}

bool SvkUrl::shouldOpenInInternalBrowser() const
{
    return m_rawUrl.scheme() == QLatin1String(Constants::BROWSER) && !m_builtUrl.host().isEmpty()
        && m_builtUrl.host() == Constants::URLs::HOST();
}

} // namespace svk
