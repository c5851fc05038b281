#include "ClaimKit/car/IncidentPickerCompoundChatEventStore.h"

#include "ClaimKit/car/OCCDamagedCarChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"

namespace ck {

IncidentPickerCompoundChatEventStore::IncidentPickerCompoundChatEventStore()
    : CompoundChatEventStore({std::make_shared<IncidentPickerDateChatEventStore>(), std::make_shared<OCCDamagedCarChatEventStore>(),
                              std::make_shared<IncidentPickerChatEventStore>()})
{
}

} // namespace ck
