/*
 * Gives each request its own new grid source, which holds the claim by reference and a copy of the
 * calculator.
 */
#include "ClaimKit/calculator/ClaimCalculatorEmbedableContentProvider.h"

#include "ClaimKit/calculator/ClaimCalculatorGridSource.h"

namespace ck {

void ClaimCalculatorEmbedableContentProvider::prepareContent(ContentCompletion completion)
{
    const CalculatorGridSourcePtr source = std::make_shared<ClaimCalculatorGridSource>(m_claim, m_calculator);
    completion(std::make_shared<CalculatorGridContent>(source), std::nullopt);
}

} // namespace ck
