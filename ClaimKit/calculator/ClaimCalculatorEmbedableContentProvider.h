#pragma once

#include "ClaimKit/calculator/ClaimCalculator.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

// The content of a calculator's grid event: CalculatorGridContent holding the calculator's grid
// source, handed over before prepareContent returns, every time.
class ClaimCalculatorEmbedableContentProvider final : public EmbedableContentProvider {
public:
    explicit ClaimCalculatorEmbedableContentProvider(ClaimCalculator calculator) : m_calculator(std::move(calculator)) {}

    const ClaimCalculator &calculator() const { return m_calculator; }
    void prepareContent(ContentCompletion completion) override;

private:
    ClaimCalculator m_calculator;
};

} // namespace ck
