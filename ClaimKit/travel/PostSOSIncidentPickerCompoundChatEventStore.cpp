/*
 * Decides which question stores follow the travel chat's intro, going by what the current report
 * already holds. The list is built in the constructor and again on every refresh, and
 * initialisation refreshes before the base class starts work on it.
 */
#include "ClaimKit/travel/PostSOSIncidentPickerCompoundChatEventStore.h"

#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/TIIncidentPickerChatEventStore.h"

#include <algorithm>

namespace ck {

PostSOSIncidentPickerCompoundChatEventStore::PostSOSIncidentPickerCompoundChatEventStore(IncidentReporter &claim) : m_claim(claim)
{
    eventStores = eventStoresFromIncidentPickerChoices();
}

void PostSOSIncidentPickerCompoundChatEventStore::refresh()
{
    eventStores = eventStoresFromIncidentPickerChoices();
}

void PostSOSIncidentPickerCompoundChatEventStore::initialize(StoreCompletion completion)
{
    // Has to come before the base call, which starts from eventStores; the report may have changed
    // since the constructor built the list.
    refresh();
    CompoundChatEventStore::initialize(std::move(completion));
}

std::vector<ChatEventStorePtr> PostSOSIncidentPickerCompoundChatEventStore::eventStoresFromIncidentPickerChoices() const
{
    // A null report leaves both flags false and so leads to the date question and the full picker.
    const auto report = m_claim.currentReport();
    const bool topLevel = report && report->topLevelIncidentPickerCode();
    const bool subLevel = report && report->subLevelIncidentPickerData();
    if (topLevel && subLevel)
        return {};
    if (topLevel) {
        auto picker = std::make_shared<TIIncidentPickerChatEventStore>(m_claim);
        picker->skipSubLevel = true;
        std::erase_if(picker->events, [](const ChatEventPtr &event) { return event->id == QLatin1String("q1"); });
        return {picker};
    }
    return {std::make_shared<IncidentPickerDateChatEventStore>(m_claim), std::make_shared<IncidentPickerChatEventStore>(m_claim)};
}

} // namespace ck
