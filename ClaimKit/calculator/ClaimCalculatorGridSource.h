#pragma once

#include "ClaimKit/calculator/ClaimCalculator.h"
#include "ClaimKit/processguide/grid/CalculatorGridSource.h"

namespace ck {

class IncidentReporter;

// What a calculator grid gets from its event's content: the calculator's header questions, and the
// computing and keeping of its result in the claim's current travel report. Main thread only.
class ClaimCalculatorGridSource final : public CalculatorGridSource {
public:
    ClaimCalculatorGridSource(IncidentReporter &claim, ClaimCalculator calculator)
        : m_claim(claim), m_calculator(std::move(calculator))
    {
    }

    const ClaimCalculator &calculator() const { return m_calculator; }

    std::vector<ProcessguideQuestion> headerQuestions() const override { return m_calculator.headerQuestions(); }
    // Refuses, with the reason, without a travel report or when an answer is refused
    // (CalculatorAnswerCheck); keeps nothing then.
    std::optional<QString> storeResult(const std::vector<std::vector<ClaimCalculatorAnswer>> &rows,
                                       const std::vector<ClaimCalculatorAnswer> &headerAnswers) override;

    static QString noTravelReportReason() { return QStringLiteral("Could not find a report of type TIGenericReport."); }

private:
    IncidentReporter &m_claim;
    ClaimCalculator m_calculator;
};

} // namespace ck
