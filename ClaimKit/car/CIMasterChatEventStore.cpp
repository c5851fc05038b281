#include "ClaimKit/car/CIMasterChatEventStore.h"

#include "ClaimKit/car/CIIntroChatEventStore.h"
#include "ClaimKit/car/CILocalChatDataEventStore.h"
#include "ClaimKit/car/IncidentPickerCompoundChatEventStore.h"

namespace ck {

CIMasterChatEventStore::CIMasterChatEventStore()
    : CompoundChatEventStore({std::make_shared<CIIntroChatEventStore>(), std::make_shared<IncidentPickerCompoundChatEventStore>(),
                              std::make_shared<CILocalChatDataEventStore>()})
{
}

} // namespace ck
