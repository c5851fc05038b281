#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

#include <functional>
#include <memory>

namespace ck {

class IncidentReporter;
class Risc;

// Picks the master store of a chat for the chosen risk: the travel flow's for a travel risk, the
// car flow's for any other. The two flows sit above the chat engine, so each installs the factory
// of its master store when the framework starts; until one is installed, a risk of that kind gets
// the shared claim steps (date, what happened, saving, summary). Every store works on the claim
// it is given, which outlives it. Main thread only.
class ChatEventStoreController {
public:
    using MasterStoreFactory = std::function<std::shared_ptr<CompoundChatEventStore>(IncidentReporter &claim)>;

    // A new master store for the risk. Never fails.
    static std::shared_ptr<CompoundChatEventStore> eventStore(const std::shared_ptr<Risc> &risc, IncidentReporter &claim);

    static void setCarMasterStoreFactory(MasterStoreFactory factory);
    static void setTravelMasterStoreFactory(MasterStoreFactory factory);

    // The shared claim steps as one compound store.
    static std::shared_ptr<CompoundChatEventStore> sharedClaimSteps(IncidentReporter &claim);
};

} // namespace ck
