#pragma once

#include "platform/maps/TileKey.h"

#include <QString>
#include <QUrl>

namespace platform {

// An XYZ tile server given by an address template in which "{z}", "{x}" and "{y}" stand for a
// tile's zoom, column and row ("https://tiles.example/{z}/{x}/{y}.png"). Only https templates
// that hold all three are taken; any other makes a server with no tiles.
class TileServer {
public:
    static constexpr int kDefaultMaxZoom = 19;

    TileServer() = default;
    explicit TileServer(const QString &urlTemplate, int maxZoom = kDefaultMaxZoom);

    bool isValid() const { return m_valid; }
    const QString &urlTemplate() const { return m_template; }
    int maxZoom() const { return m_maxZoom; }
    // The address of a tile; empty for an invalid server, a tile outside the pyramid or above the
    // highest zoom.
    QUrl url(const TileKey &key) const;
    // A short name for the server's folder in the disk cache, the same for the same template.
    QString cacheName() const;

private:
    QString m_template;
    int m_maxZoom = kDefaultMaxZoom;
    bool m_valid = false;
};

} // namespace platform
