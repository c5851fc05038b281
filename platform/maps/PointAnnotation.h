#pragma once

#include "platform/maps/MapAnnotation.h"

namespace platform {

// A plain annotation at a coordinate, with an optional title and subtitle. A map reads the
// coordinate each time it draws, so a moved annotation shows at its new place on the next frame.
class PointAnnotation : public MapAnnotation {
public:
    PointAnnotation() = default;
    explicit PointAnnotation(const QGeoCoordinate &coordinate, std::optional<QString> title = std::nullopt,
                             std::optional<QString> subtitle = std::nullopt);

    QGeoCoordinate coordinate() const override { return m_coordinate; }
    void setCoordinate(const QGeoCoordinate &coordinate) { m_coordinate = coordinate; }
    std::optional<QString> title() const override { return m_title; }
    void setTitle(std::optional<QString> title) { m_title = std::move(title); }
    std::optional<QString> subtitle() const override { return m_subtitle; }
    void setSubtitle(std::optional<QString> subtitle) { m_subtitle = std::move(subtitle); }

private:
    QGeoCoordinate m_coordinate;
    std::optional<QString> m_title;
    std::optional<QString> m_subtitle;
};

} // namespace platform
