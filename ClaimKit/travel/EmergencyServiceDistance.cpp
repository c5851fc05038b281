/*
 * Sorts emergency services by their distance from a point and formats a distance for display.
 */
#include "ClaimKit/travel/EmergencyServiceDistance.h"

#include <algorithm>

namespace ck::emergencyservicedistance {

std::vector<TIEmergencyService> orderedByDistance(std::vector<TIEmergencyService> services, const QGeoCoordinate &from)
{
    std::vector<std::pair<double, TIEmergencyService>> measured;
    measured.reserve(services.size());
    // std::move is only a cast here; the service is moved inside emplace_back, after its distance
    // has been computed.
    for (auto &service : services)
        measured.emplace_back(service.distanceInMetres(from), std::move(service));
    // Each distance is measured once, not per comparison, and equally distant services keep their
    // given order.
    std::stable_sort(measured.begin(), measured.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<TIEmergencyService> ordered;
    ordered.reserve(measured.size());
    for (auto &entry : measured)
        ordered.push_back(std::move(entry.second));
    return ordered;
}

QString listText(double metres)
{
    // Shows one decimal with a comma: 12345 metres gives "12,3 km", and 40 metres gives "0,0 km".
    return QString::asprintf("%.1f", metres / 1000.0).replace(u'.', u',') + QStringLiteral(" km");
}

} // namespace ck::emergencyservicedistance
