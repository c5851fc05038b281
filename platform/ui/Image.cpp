/*
 * Looks an image up in a bundle by trying pairs of suffix and type in a fixed order until one
 * gives a pixmap.
 */
#include "platform/ui/Image.h"

#include "platform/bundle/Bundle.h"

#include <QPixmapCache>

namespace platform {

QPixmap Image::named(const QString &name, const Bundle &bundle)
{
    struct Candidate {
        const char *suffix;
        const char *type;
        qreal scale;
    };
    static const Candidate candidates[] = {{"@3x", "png", 3}, {"@2x", "png", 2}, {"", "png", 1},
                                           {"", "jpg", 1},    {"", "jpeg", 1},   {"", "svg", 1}};
    for (const Candidate &candidate : candidates) {
        const auto path = bundle.pathForResource(name + QLatin1String(candidate.suffix), QLatin1String(candidate.type));
        if (!path)
            continue;
        QPixmap pixmap;
        if (QPixmapCache::find(*path, &pixmap))
            return pixmap;
        // A file that is found but does not load is passed over for the next candidate.
        if (!pixmap.load(*path))
            continue;
        // Set before caching, so that later hits carry the ratio too: 300 pixels at @3x show as
        // 100 points.
        pixmap.setDevicePixelRatio(candidate.scale);
        QPixmapCache::insert(*path, pixmap);
        return pixmap;
    }
    return {};
}

QPixmap Image::named(const QString &name) { return named(name, Bundle::main()); }

} // namespace platform
