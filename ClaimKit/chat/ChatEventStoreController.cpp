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
    SharedClaimSteps()
        : CompoundChatEventStore({std::make_shared<IncidentPickerDateChatEventStore>(),
                                  std::make_shared<IncidentPickerChatEventStore>(),
                                  std::make_shared<SaveIncidentChatEventStore>(),
                                  std::make_shared<SummaryChatEventStore>()})
    {
    }
};

} // namespace

std::shared_ptr<CompoundChatEventStore> ChatEventStoreController::eventStore(const std::shared_ptr<Risc> &risc)
{
    const bool travel = risc && risc->category() == RiscCategory::Travel;
    const auto &factory = travel ? travelFactory() : carFactory();
    if (factory)
        return factory();
    return sharedClaimSteps();
}

void ChatEventStoreController::setCarMasterStoreFactory(MasterStoreFactory factory)
{
    carFactory() = std::move(factory);
}

void ChatEventStoreController::setTravelMasterStoreFactory(MasterStoreFactory factory)
{
    travelFactory() = std::move(factory);
}

std::shared_ptr<CompoundChatEventStore> ChatEventStoreController::sharedClaimSteps()
{
    return std::make_shared<SharedClaimSteps>();
}

} // namespace ck
