#pragma once

#include "ClaimKit/ui/overview/RiscCardContent.h"

#include <memory>

namespace ck {

class TIRisc;

// The card of a travel insurance: "Reiseforsikring", the cover and the expiry date, in yellow.
class TravelRiscTableViewCellDatasource final : public RiscCardContent {
public:
    explicit TravelRiscTableViewCellDatasource(const std::shared_ptr<TIRisc> &risc);
};

} // namespace ck
