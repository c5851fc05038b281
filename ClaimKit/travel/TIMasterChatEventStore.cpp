#include "ClaimKit/travel/TIMasterChatEventStore.h"

#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"
#include "ClaimKit/travel/PostSOSIncidentPickerCompoundChatEventStore.h"
#include "ClaimKit/travel/TIIntroChatEventStore.h"
#include "ClaimKit/travel/TILocalChatDataEventStore.h"

namespace ck {

namespace {

TIMasterChatEventStore::ClaimCalculatorStoreFactory &calculatorFactory()
{
    static TIMasterChatEventStore::ClaimCalculatorStoreFactory factory;
    return factory;
}

std::vector<ChatEventStorePtr> travelSegments()
{
    std::vector<ChatEventStorePtr> stores{std::make_shared<TIIntroChatEventStore>(),
                                          std::make_shared<PostSOSIncidentPickerCompoundChatEventStore>(),
                                          std::make_shared<ProcessguideChatEventStore>(),
                                          std::make_shared<SaveIncidentChatEventStore>()};
    if (const auto &factory = calculatorFactory())
        stores.push_back(factory());
    stores.push_back(std::make_shared<TILocalChatDataEventStore>());
    return stores;
}

} // namespace

void TIMasterChatEventStore::setClaimCalculatorStoreFactory(ClaimCalculatorStoreFactory factory)
{
    calculatorFactory() = std::move(factory);
}

TIMasterChatEventStore::TIMasterChatEventStore() : CompoundChatEventStore(travelSegments()) {}

} // namespace ck
