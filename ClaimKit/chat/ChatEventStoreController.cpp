/*
 * Keeps one installable factory per flow and builds a chat's master store from it. eventStore
 * checks the risk's category, takes the travel or car factory, and without one builds the four
 * claim stores as a compound. The factory is read at each call, so installing one affects only
 * stores built later.
 */
#include "ClaimKit/chat/ChatEventStoreController.h"

#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"
#include "ClaimKit/model/Risc.h"

namespace ck {

namespace {

ChatEventStoreController::MasterStoreFactory &carFactory()
{
    // A function-local static exists from its first use, so a setter can run even during static
    // initialization.
    static ChatEventStoreController::MasterStoreFactory factory;
    return factory;
}

ChatEventStoreController::MasterStoreFactory &travelFactory()
{
    static ChatEventStoreController::MasterStoreFactory factory;
    return factory;
}

class SharedClaimSteps final : public CompoundChatEventStore {
public:
    // The list order is the order of the chat: the date comes first, the summary last.
    explicit SharedClaimSteps(IncidentReporter &claim)
        : CompoundChatEventStore({std::make_shared<IncidentPickerDateChatEventStore>(claim),
                                  std::make_shared<IncidentPickerChatEventStore>(claim),
                                  std::make_shared<SaveIncidentChatEventStore>(claim),
                                  std::make_shared<SummaryChatEventStore>(claim)})
    {
    }
};

} // namespace

std::shared_ptr<CompoundChatEventStore> ChatEventStoreController::eventStore(const std::shared_ptr<Risc> &risc,
                                                                            IncidentReporter &claim)
{
    // A null risk counts as not travel and takes the car factory.
    const bool travel = risc && risc->category() == RiscCategory::Travel;
    const auto &factory = travel ? travelFactory() : carFactory();
    if (factory)
        return factory(claim);
    return sharedClaimSteps(claim);
}

void ChatEventStoreController::setCarMasterStoreFactory(MasterStoreFactory factory)
{
    carFactory() = std::move(factory);
}

void ChatEventStoreController::setTravelMasterStoreFactory(MasterStoreFactory factory)
{
    travelFactory() = std::move(factory);
}

std::shared_ptr<CompoundChatEventStore> ChatEventStoreController::sharedClaimSteps(IncidentReporter &claim)
{
    return std::make_shared<SharedClaimSteps>(claim);
}

} // namespace ck
