#pragma once

#include "ClaimKit/calculator/ClaimCalculator.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

class IncidentReporter;

// The content of a calculator's grid event: CalculatorGridContent holding the calculator's grid
// source, handed over before prepareContent returns, every time.
class ClaimCalculatorEmbedableContentProvider final : public EmbedableContentProvider {
public:
    ClaimCalculatorEmbedableContentProvider(IncidentReporter &claim, ClaimCalculator calculator)
        : m_claim(claim), m_calculator(std::move(calculator))
    {
    }

    const ClaimCalculator &calculator() const { return m_calculator; }
    void prepareContent(ContentCompletion completion) override;

private:
    IncidentReporter &m_claim;
    ClaimCalculator m_calculator;
};

} // namespace ck
