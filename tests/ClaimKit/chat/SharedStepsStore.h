/*
 * Joins four chat event stores into one, so that a test can run the steps common to claims without
 * a product's own steps around them.
 */
#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"

namespace chattest {

// The shared steps in the order a car claim runs them: date, picker, save, summary.
class SharedStepsStore : public ck::CompoundChatEventStore {
public:
    // All four stores receive the same reporter, as the steps work on one claim. The default
    // argument is evaluated at each call, so it gives the reporter current at that time.
    explicit SharedStepsStore(ck::IncidentReporter &claim = ck::IncidentReporter::currentReporter())
        : CompoundChatEventStore({std::make_shared<ck::IncidentPickerDateChatEventStore>(claim),
                                  std::make_shared<ck::IncidentPickerChatEventStore>(claim),
                                  std::make_shared<ck::SaveIncidentChatEventStore>(claim),
                                  std::make_shared<ck::SummaryChatEventStore>(claim)})
    {
    }
};

} // namespace chattest
