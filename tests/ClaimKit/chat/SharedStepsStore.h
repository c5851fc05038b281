#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"

namespace chattest {

// The shared steps in the order a car claim runs them: date, picker, save, summary.
class SharedStepsStore : public ck::CompoundChatEventStore {
public:
    SharedStepsStore()
        : CompoundChatEventStore({std::make_shared<ck::IncidentPickerDateChatEventStore>(),
                                  std::make_shared<ck::IncidentPickerChatEventStore>(),
                                  std::make_shared<ck::SaveIncidentChatEventStore>(),
                                  std::make_shared<ck::SummaryChatEventStore>()})
    {
    }
};

} // namespace chattest
