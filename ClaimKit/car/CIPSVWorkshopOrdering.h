#pragma once

#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/IncidentReportType.h"

#include <functional>

namespace ck {

// The workshop order of a car report that is both a car report and workshop-orderable: the two
// requests to the insurer's workshop service and the registrations of the customer's answers.
// Main thread only; the report is the reporter's current report, kept alive by the requests.
namespace CIPSVWorkshopOrdering {

using Completion = std::function<void(bool success, OptionalError error)>;

void registerWorkshop(CIPSVWorkshopOrderable &report, const CIPSVWorkshop &workshop);
void registerCarDrivable(CIPSVWorkshopOrderable &report, bool status);
void registerRentalCarNeeded(CIPSVWorkshopOrderable &report, bool status);

// Creates the case for the saved claim and stores the reply's workshops (the first one becomes
// the selected workshop), rental terms, case id and choice flag. Missing report data fails with
// (false, none) and sends nothing. Completes exactly once.
void createPSVCase(const std::shared_ptr<IncidentReportType> &report, Completion completion);
// Confirms the order with the driver, the selected workshop (or "use another") and, when a rental
// car is needed, the default rental class. Completes exactly once.
void confirmPSVWorkshopOrder(const std::shared_ptr<IncidentReportType> &report, Completion completion);

} // namespace CIPSVWorkshopOrdering

} // namespace ck
