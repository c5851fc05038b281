/*
 * Builds its single child store in initialize rather than in the constructor, so the report is
 * judged as it stands at that call; the child then answers the completion itself.
 */
#include "ClaimKit/travel/TILocalChatDataEventStore.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/RE1000ChatEventStore.h"

namespace ck {

void TILocalChatDataEventStore::initialize(StoreCompletion completion)
{
    const auto report = m_claim.currentReport();
    if (!report || !report->topLevelIncidentPickerCode()) {
        completion(false, std::nullopt);
        return;
    }
    eventStores = {std::make_shared<RE1000ChatEventStore>(m_claim)};
    currentStore = eventStores.front();
    currentStore->initialize(std::move(completion));
}

} // namespace ck
