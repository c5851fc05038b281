#include "ClaimKit/travel/PostSOSIncidentPickerCompoundChatEventStore.h"

#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/TIIncidentPickerChatEventStore.h"

#include <algorithm>

namespace ck {

PostSOSIncidentPickerCompoundChatEventStore::PostSOSIncidentPickerCompoundChatEventStore()
    : CompoundChatEventStore(eventStoresFromIncidentPickerChoices())
{
}

void PostSOSIncidentPickerCompoundChatEventStore::refresh()
{
    eventStores = eventStoresFromIncidentPickerChoices();
}

void PostSOSIncidentPickerCompoundChatEventStore::initialize(StoreCompletion completion)
{
    refresh();
    CompoundChatEventStore::initialize(std::move(completion));
}

std::vector<ChatEventStorePtr> PostSOSIncidentPickerCompoundChatEventStore::eventStoresFromIncidentPickerChoices()
{
    const auto report = IncidentReporter::currentReporter().currentReport();
    const bool topLevel = report && report->topLevelIncidentPickerCode();
    const bool subLevel = report && report->subLevelIncidentPickerData();
    if (topLevel && subLevel)
        return {};
    if (topLevel) {
        auto picker = std::make_shared<TIIncidentPickerChatEventStore>();
        picker->skipSubLevel = true;
        std::erase_if(picker->events, [](const ChatEventPtr &event) { return event->id == QLatin1String("q1"); });
        return {picker};
    }
    return {std::make_shared<IncidentPickerDateChatEventStore>(), std::make_shared<IncidentPickerChatEventStore>()};
}

} // namespace ck
