/*
 * Checks an address template once, on construction, then fills in a tile's numbers for each
 * address asked for.
 */
#include "platform/maps/TileServer.h"

#include <QCryptographicHash>

#include <algorithm>

namespace platform {

TileServer::TileServer(const QString &urlTemplate, int maxZoom)
    : m_template(urlTemplate), m_maxZoom(std::clamp(maxZoom, 0, 22))
{
    // Numbers replace the placeholders so that strict parsing judges an address like a real
    // tile's, not one with braces.
    const QUrl probe(QString(urlTemplate).replace(QLatin1String("{z}"), QLatin1String("0"))
                         .replace(QLatin1String("{x}"), QLatin1String("0"))
                         .replace(QLatin1String("{y}"), QLatin1String("0")),
                     QUrl::StrictMode);
    m_valid = urlTemplate.contains(QLatin1String("{z}")) && urlTemplate.contains(QLatin1String("{x}"))
        && urlTemplate.contains(QLatin1String("{y}")) && probe.isValid() && probe.scheme() == QLatin1String("https")
        && !probe.host().isEmpty();
}

QUrl TileServer::url(const TileKey &key) const
{
    if (!m_valid || !key.isValid() || key.z > m_maxZoom)
        return {};
    QString text = m_template;
    text.replace(QLatin1String("{z}"), QString::number(key.z))
        .replace(QLatin1String("{x}"), QString::number(key.x))
        .replace(QLatin1String("{y}"), QString::number(key.y));
    return QUrl(text, QUrl::StrictMode);
}

QString TileServer::cacheName() const
{
    // 16 hex digits are the first 8 bytes of the hash, fit for a folder name whatever the template
    // holds. The highest zoom plays no part, so servers differing only in it share a name.
    return QString::fromLatin1(QCryptographicHash::hash(m_template.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace platform
