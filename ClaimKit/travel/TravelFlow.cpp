#include "ClaimKit/travel/TravelFlow.h"

#include "ClaimKit/calculator/ClaimCalculatorChatEventStore.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/travel/TIMasterChatEventStore.h"

namespace ck {

void installTravelFlow()
{
    ChatEventStoreController::setTravelMasterStoreFactory([] { return std::make_shared<TIMasterChatEventStore>(); });
    TIMasterChatEventStore::setClaimCalculatorStoreFactory(
        [] { return std::make_shared<ClaimCalculatorChatEventStore>(); });
}

} // namespace ck
