#pragma once

#include "ClaimKit/ui/overview/RiscCardContent.h"

#include <memory>

namespace ck {

class CIRisc;

// The card of a car insurance: the registration number, the car, the product, the annual driving
// distance and the expiry date, in green.
class VechicleRiscTableViewCellDatasource final : public RiscCardContent {
public:
    explicit VechicleRiscTableViewCellDatasource(const std::shared_ptr<CIRisc> &risc);
};

} // namespace ck
