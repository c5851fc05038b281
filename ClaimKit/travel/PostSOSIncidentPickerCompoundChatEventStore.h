#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

namespace ck {

class IncidentReporter;

// The travel chat's incident picking after the intro. How much is still to be asked depends on
// what the report holds when the chat leaves the intro: with only the top-level choice (the
// emergency help registers "RE1000") just the sub level; with no report or no top-level choice the
// incident date and the whole picker; with both choices nothing, which makes its initialisation
// fail ("No initialStore to work with"). Main thread only.
class PostSOSIncidentPickerCompoundChatEventStore final : public CompoundChatEventStore {
public:
    explicit PostSOSIncidentPickerCompoundChatEventStore(IncidentReporter &claim);

    // Rebuilds the list from the report; the current store and event stay.
    void refresh();
    // The master store makes this store current right before it initialises it, when the chat
    // leaves the intro: the list is rebuilt then, from the report as the intro left it.
    void initialize(StoreCompletion completion) override;

private:
    std::vector<ChatEventStorePtr> eventStoresFromIncidentPickerChoices() const;

    IncidentReporter &m_claim;
};

} // namespace ck
