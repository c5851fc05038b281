/*
 * Creates all segments of the travel chat up front and hands them to the compound store as one
 * ordered list. They are given the same claim and nothing of each other, so a later segment sees
 * an earlier one's results only through that claim, which must outlive the chat.
 */
#include "ClaimKit/travel/TIMasterChatEventStore.h"

#include "ClaimKit/calculator/ClaimCalculatorChatEventStore.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"
#include "ClaimKit/travel/PostSOSIncidentPickerCompoundChatEventStore.h"
#include "ClaimKit/travel/TIIntroChatEventStore.h"
#include "ClaimKit/travel/TILocalChatDataEventStore.h"

namespace ck {

namespace {

// A free function because the list is an argument of the base constructor, which runs before the
// master store itself exists.
std::vector<ChatEventStorePtr> travelSegments(IncidentReporter &claim)
{
    return {std::make_shared<TIIntroChatEventStore>(claim),
            std::make_shared<PostSOSIncidentPickerCompoundChatEventStore>(claim),
            std::make_shared<ProcessguideChatEventStore>(claim),
            std::make_shared<SaveIncidentChatEventStore>(claim),
            std::make_shared<ClaimCalculatorChatEventStore>(claim),
            std::make_shared<TILocalChatDataEventStore>(claim)};
}

} // namespace

TIMasterChatEventStore::TIMasterChatEventStore(IncidentReporter &claim) : CompoundChatEventStore(travelSegments(claim)) {}

} // namespace ck
