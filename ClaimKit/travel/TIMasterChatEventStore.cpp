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

std::vector<ChatEventStorePtr> travelSegments(IncidentReporter &claim)
{
    std::vector<ChatEventStorePtr> stores{std::make_shared<TIIntroChatEventStore>(claim),
                                          std::make_shared<PostSOSIncidentPickerCompoundChatEventStore>(claim),
                                          std::make_shared<ProcessguideChatEventStore>(claim),
                                          std::make_shared<SaveIncidentChatEventStore>(claim)};
    if (const auto &factory = calculatorFactory())
        stores.push_back(factory(claim));
    stores.push_back(std::make_shared<TILocalChatDataEventStore>(claim));
    return stores;
}

} // namespace

void TIMasterChatEventStore::setClaimCalculatorStoreFactory(ClaimCalculatorStoreFactory factory)
{
    calculatorFactory() = std::move(factory);
}

TIMasterChatEventStore::TIMasterChatEventStore(IncidentReporter &claim) : CompoundChatEventStore(travelSegments(claim)) {}

} // namespace ck
