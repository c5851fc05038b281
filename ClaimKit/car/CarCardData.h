#pragma once

#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/EmbedableContent.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ck {

// The data of the next-step status card.
class NextStepWorkshopFareStatusCardViewDataSource {
public:
    virtual ~NextStepWorkshopFareStatusCardViewDataSource() = default;
    virtual QString registrationNumber() const = 0;
    virtual QString productName() const = 0;
    virtual QString claimNumber() const = 0;
    virtual CIPSVWorkshop workshop() const = 0;
    virtual bool hasOrderedRental() const = 0;
};

// What the car chat's content providers hand its content views (ui/car); a provider fills the
// part its view reads, the others stay empty.
struct CarCardData {
    // The workshop list and map.
    std::optional<std::vector<CIPSVWorkshop>> workshops;
    // The suggested workshop's bubble.
    std::optional<CIPSVWorkshop> suggestedWorkshop;
    // The next-step status card at the end of the chat.
    std::shared_ptr<const NextStepWorkshopFareStatusCardViewDataSource> nextStepCard;
    // The deductible's text for the roadside-assistance screen, shown below its own text.
    std::optional<QString> deductibleCostInformation;
};

// Content holding car card data, with the hand-offs to the event's actions.
class CarCardContent final : public EmbedableCustomComponentContent {
public:
    explicit CarCardContent(CarCardData data, std::optional<std::vector<ActionHandOffContent>> handOff = std::nullopt)
        : EmbedableCustomComponentContent(std::move(handOff)), m_data(std::move(data))
    {
    }
    const CarCardData *carCardData() const override { return &m_data; }

private:
    CarCardData m_data;
};

} // namespace ck
