#pragma once

#include "ClaimKit/travel/TIEmergencyService.h"

#include <QGeoCoordinate>
#include <QString>

#include <vector>

namespace ck {

// Distances between the traveller and the emergency services.
namespace emergencyservicedistance {

// The services nearest first, measured from `from`; services at the same distance keep their order.
std::vector<TIEmergencyService> orderedByDistance(std::vector<TIEmergencyService> services, const QGeoCoordinate &from);
// A list row's distance: kilometres with one decimal ("%.1f" on the quotient, so 2050 m, whose
// quotient lies a little below 2.05, reads "2,0 km"), a decimal comma and " km".
QString listText(double metres);

} // namespace emergencyservicedistance

} // namespace ck
