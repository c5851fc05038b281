#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

#include <optional>

namespace ck {

class IncidentReporter;

// The car chat's follow-up steps, chosen when the walk reaches this store (the report exists by
// then) from the report's top-level incident code: damage (AR1000, AR2000) gets the process guide,
// saving, the workshop order, the damage-report photo and the summary; glass (AR9000) and roadside
// (AR9100) their own step. Every initialisation builds new stores. Main thread only.
class CILocalChatDataEventStore : public CompoundChatEventStore {
public:
    explicit CILocalChatDataEventStore(IncidentReporter &claim) : m_claim(claim) {}
    void initialize(StoreCompletion completion) override;

private:
    std::optional<std::vector<ChatEventStorePtr>> eventStoresFromIncidentPickerTopLevelCode() const;

    IncidentReporter &m_claim;
};

} // namespace ck
