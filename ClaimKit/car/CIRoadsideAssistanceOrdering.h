#pragma once

#include "ClaimKit/car/FalckCreateCaseRequestBody.h"
#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/IncidentReportType.h"

#include <QString>

#include <functional>
#include <optional>

namespace ck {

// The roadside-assistance orders of a car report: by mail through the insurer (the one the
// roadside screen places) and as a case at the roadside partner. Main thread only; each order
// completes exactly once.
namespace CIRoadsideAssistanceOrdering {

using Completion = std::function<void(bool success, OptionalError error)>;

// "street, zip city. Koordinater: lat, lon"; absent parts read as the empty text.
QString locationText(const std::optional<QString> &street, const std::optional<QString> &zip,
                     const std::optional<QString> &city, double latitude, double longitude);

// Posts {"lokasjonFra": from} for the report's claim. A roadside report has no save step, so
// its claim is created first (for `claim`, the claim the report belongs to); once created, a retry
// orders for the same claim instead of creating a second one, and a call while the creation is
// still running fails at once.
void orderFalckRoadAssitanceByMail(IncidentReporter &claim, const std::shared_ptr<IncidentReportType> &report,
                                   const QString &from, Completion completion);
// A case at the roadside partner for the report's car and customer.
void orderFalckRoadAssistance(const std::shared_ptr<IncidentReportType> &report, const QString &from, const QString &in,
                              const QString &with, std::optional<FalckCoordinate> coordinate, Completion completion);

} // namespace CIRoadsideAssistanceOrdering

} // namespace ck
