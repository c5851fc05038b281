/*
 * Finds the travel report behind a general report pointer and copies the emergency help's state
 * from one travel report to another.
 */
#include "ClaimKit/travel/TIGenericReport.h"

namespace ck {

std::shared_ptr<TIGenericReport> travelReportOf(const IncidentReportPtr &report)
{
    TIGenericReport *travel = report ? report->travelReport() : nullptr;
    // The aliasing constructor joins the existing reference count, so no second owner is created.
    return travel ? std::shared_ptr<TIGenericReport>(report, travel) : nullptr;
}

void TIGenericReport::takeOverEmergencyHelp(const TIGenericReport &earlier)
{
    fetchedEmergencyServices = earlier.fetchedEmergencyServices;
    selectedEmergencyService = earlier.selectedEmergencyService;
    selectedEmergencyServiceType = earlier.selectedEmergencyServiceType;
}

} // namespace ck
