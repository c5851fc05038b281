#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

namespace ck {

class IncidentReporter;

// The car chat's incident steps: the date, the damaged-car photo, what happened. When the last
// completes, the reporter creates the claim's report.
class IncidentPickerCompoundChatEventStore : public CompoundChatEventStore {
public:
    explicit IncidentPickerCompoundChatEventStore(IncidentReporter &claim);
};

} // namespace ck
