#pragma once

#include "ClaimKit/chat/EmbedableContent.h"
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"
#include "ClaimKit/processguide/grid/ClaimCalculatorAnswer.h"

#include <memory>
#include <optional>
#include <vector>

namespace ck {

// What a calculator grid needs of the claim calculator, which sits above the grid: the questions
// answered once for the whole grid, and where the computed result goes. The calculator's content
// provider hands it over as CalculatorGridContent; the grid asks for it synchronously (the
// provider completes before it returns).
class CalculatorGridSource {
public:
    virtual ~CalculatorGridSource() = default;
    virtual std::vector<ProcessguideQuestion> headerQuestions() const = 0;
    // Computes the calculator's result for the rows (in the order added) and the header answers and
    // keeps it in the travel report; the reason it could not, otherwise (no travel report).
    virtual std::optional<QString> storeResult(const std::vector<std::vector<ClaimCalculatorAnswer>> &rows,
                                               const std::vector<ClaimCalculatorAnswer> &headerAnswers) = 0;
};

using CalculatorGridSourcePtr = std::shared_ptr<CalculatorGridSource>;

// Content holding a calculator grid's source.
class CalculatorGridContent final : public EmbedableCustomComponentContent {
public:
    explicit CalculatorGridContent(CalculatorGridSourcePtr source) : m_source(std::move(source)) {}
    CalculatorGridSourcePtr calculatorGridSource() const override { return m_source; }

private:
    CalculatorGridSourcePtr m_source;
};

} // namespace ck
