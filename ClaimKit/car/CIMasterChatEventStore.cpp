/*
 * Joins the three parts of the car chat in the order they are walked. The last can be built before
 * an incident is known, as it picks its steps when initialised.
 */
#include "ClaimKit/car/CIMasterChatEventStore.h"

#include "ClaimKit/car/CIIntroChatEventStore.h"
#include "ClaimKit/car/CILocalChatDataEventStore.h"
#include "ClaimKit/car/IncidentPickerCompoundChatEventStore.h"

namespace ck {

CIMasterChatEventStore::CIMasterChatEventStore(IncidentReporter &claim)
    : CompoundChatEventStore({std::make_shared<CIIntroChatEventStore>(claim),
                              std::make_shared<IncidentPickerCompoundChatEventStore>(claim),
                              std::make_shared<CILocalChatDataEventStore>(claim)})
{
}

} // namespace ck
