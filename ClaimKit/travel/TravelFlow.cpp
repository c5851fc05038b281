/*
 * Registers two factories with the chat engine, each making a new shared object per call: the
 * generic travel report, and the travel chat's event store bound to the claim passed in.
 */
#include "ClaimKit/travel/TravelFlow.h"

#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReport.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/TIMasterChatEventStore.h"

namespace ck {

void installTravelReports()
{
    installReportFactory(IncidentReport::GenericTI, [] { return std::make_shared<TIGenericReport>(QStringLiteral("re")); });
}

void installTravelFlow()
{
    installTravelReports();
    ChatEventStoreController::setTravelMasterStoreFactory(
        [](IncidentReporter &claim) { return std::make_shared<TIMasterChatEventStore>(claim); });
}

} // namespace ck
