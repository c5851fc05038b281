#pragma once

#include "ClaimKit/car/CarReports.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <vector>

namespace ck {

// The workshop service's records as the back end writes them.
namespace cipsvreading {

// Needs the texts "id", "name", "address", "zipCode", "city" and "phone"; a bad "distance" or
// coordinate degrades to none and never fails the workshop.
std::optional<CIPSVWorkshop> workshop(const QJsonObject &json);
// The objects that read as workshops, in their order; the others are dropped.
std::vector<CIPSVWorkshop> workshops(const QJsonArray &json);
// Needs "carPlusCoverage" (a truth value or a number) and "availableRentalClasses" (a list);
// classes without text "type" and "costPerDay" are dropped one by one.
std::optional<CIPSVRentalInfo> rentalInfo(const QJsonObject &json);

} // namespace cipsvreading

} // namespace ck
