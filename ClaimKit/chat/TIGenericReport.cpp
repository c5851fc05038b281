/*
 * Copies the fetched emergency services and the selected service and type from an earlier report,
 * leaving that one unchanged.
 */
#include "ClaimKit/chat/TIGenericReport.h"

namespace ck {

void TIGenericReport::takeOverEmergencyHelp(const TIGenericReport &earlier)
{
    fetchedEmergencyServices = earlier.fetchedEmergencyServices;
    selectedEmergencyService = earlier.selectedEmergencyService;
    selectedEmergencyServiceType = earlier.selectedEmergencyServiceType;
}

} // namespace ck
