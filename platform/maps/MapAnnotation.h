#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <optional>

namespace platform {

// Something the map marks at a place. A map holds its annotations by shared pointer and tells them
// apart by identity. Main thread.
class MapAnnotation {
public:
    virtual ~MapAnnotation();
    virtual QGeoCoordinate coordinate() const = 0;
    // Shown in the callout; none when the annotation has no title.
    virtual std::optional<QString> title() const { return std::nullopt; }
    virtual std::optional<QString> subtitle() const { return std::nullopt; }
};

} // namespace platform
