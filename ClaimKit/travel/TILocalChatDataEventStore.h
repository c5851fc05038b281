#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

namespace ck {

class IncidentReporter;

// The travel chat's last segment: once the report has a top-level choice (any code), the claim's
// details; without a report or a choice it holds nothing and the chat ends after the calculator.
class TILocalChatDataEventStore final : public CompoundChatEventStore {
public:
    explicit TILocalChatDataEventStore(IncidentReporter &claim) : m_claim(claim) {}
    void initialize(StoreCompletion completion) override;

private:
    IncidentReporter &m_claim;
};

} // namespace ck
