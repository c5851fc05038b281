#pragma once

#include "ClaimKit/chat/EmbedableContent.h"
#include "ClaimKit/travel/TIEmergencyService.h"
#include "ClaimKit/travel/TravelInsuranceSummaryCardDataSource.h"

#include <memory>
#include <optional>
#include <vector>

namespace ck {

// What the travel chat's content providers hand its content views (ui/travel); a provider fills
// the part its view reads, the others stay empty.
struct TravelCardData {
    // The emergency services' list and map, nearest first.
    std::optional<std::vector<TIEmergencyService>> emergencyServices;
    // The suggested emergency service's bubble.
    std::optional<TIEmergencyService> suggestedEmergencyService;
    // The claim's summary card at the end of the chat.
    std::shared_ptr<const TravelInsuranceSummaryCardDataSource> summaryCard;
};

// Content holding travel card data, with the hand-offs to the event's actions.
class TravelCardContent final : public EmbedableCustomComponentContent {
public:
    explicit TravelCardContent(TravelCardData data, std::optional<std::vector<ActionHandOffContent>> handOff = std::nullopt)
        : EmbedableCustomComponentContent(std::move(handOff)), m_data(std::move(data))
    {
    }
    const TravelCardData *travelCardData() const override { return &m_data; }

private:
    TravelCardData m_data;
};

} // namespace ck
