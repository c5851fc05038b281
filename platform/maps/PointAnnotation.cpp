/*
 * Builds a point annotation from its coordinate and optional texts, moving the texts into place.
 */
#include "platform/maps/PointAnnotation.h"

namespace platform {

PointAnnotation::PointAnnotation(const QGeoCoordinate &coordinate, std::optional<QString> title, std::optional<QString> subtitle)
    : m_coordinate(coordinate), m_title(std::move(title)), m_subtitle(std::move(subtitle))
{
}

} // namespace platform
