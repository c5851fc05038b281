#pragma once

#include "ClaimKit/calculator/CalculatorResult.h"
#include "ClaimKit/calculator/JSONConvertable.h"

#include <vector>

namespace ck {

// The body that saves every calculator result of a claim, locked.
struct CreateClaimCalculatorRequestPayload final : JSONConvertable {
    explicit CreateClaimCalculatorRequestPayload(std::vector<CalculatorResult> calculatorTypeResults)
        : calculatorTypeResults(std::move(calculatorTypeResults))
    {
    }

    std::vector<CalculatorResult> calculatorTypeResults;

    // {"calculatorTypeResults": [...], "isLocked": true}.
    QJsonObject toJSON() const override;
};

} // namespace ck
