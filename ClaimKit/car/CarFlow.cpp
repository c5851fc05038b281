#include "ClaimKit/car/CarFlow.h"

#include "ClaimKit/car/CIMasterChatEventStore.h"
#include "ClaimKit/chat/ChatEventStoreController.h"

namespace ck {

void installCarFlow()
{
    ChatEventStoreController::setCarMasterStoreFactory([] { return std::make_shared<CIMasterChatEventStore>(); });
}

} // namespace ck
