/*
 * Builds the compound store from three child stores that are all bound to the same reporter, so
 * the steps work on one claim.
 */
#include "ClaimKit/car/IncidentPickerCompoundChatEventStore.h"

#include "ClaimKit/car/OCCDamagedCarChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"

namespace ck {

// The list order is the order of the steps: date, damaged car, what happened.
IncidentPickerCompoundChatEventStore::IncidentPickerCompoundChatEventStore(IncidentReporter &claim)
    : CompoundChatEventStore({std::make_shared<IncidentPickerDateChatEventStore>(claim),
                              std::make_shared<OCCDamagedCarChatEventStore>(claim),
                              std::make_shared<IncidentPickerChatEventStore>(claim)})
{
}

} // namespace ck
