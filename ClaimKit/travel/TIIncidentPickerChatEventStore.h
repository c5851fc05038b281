#pragma once

#include "ClaimKit/chat/IncidentPickerChatEventStore.h"

namespace ck {

// The incident picker of a travel chat whose intro already chose the top level: the post-SOS
// store drops its top-level question, so that the customer picks only the sub level. When it
// completes, the reporter makes a new report from the choices; the emergency help chosen in the
// intro lives on the report that replaces, and is carried over to the new one, so that the claim
// is saved with everything the chat learnt.
class TIIncidentPickerChatEventStore final : public IncidentPickerChatEventStore {
public:
    using IncidentPickerChatEventStore::IncidentPickerChatEventStore;

    bool skipSubLevel = false;

    void onStoreCompleted(StoreCompletion completion) override;

protected:
    // Without its top-level question the store asks only for the sub level of the choice already
    // registered, and has no way out of its own: a picker that offers no sub-level entry for that
    // choice (an empty list, one without the code or with it unavailable, or with none of its
    // sub-level entries to pick) fails as a failed fetch, so the chat shows its error step with
    // the call.
    bool leavesAWayOn(const IncidentPicker &picker) const override;
};

} // namespace ck
