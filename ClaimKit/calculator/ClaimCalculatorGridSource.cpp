/*
 * Takes a calculator grid's finished answers, has them checked and appends the resulting table to
 * the claim's travel report; a returned string is the reason for a refusal, and nullopt means
 * stored.
 */
#include "ClaimKit/calculator/ClaimCalculatorGridSource.h"

#include "ClaimKit/calculator/CalculatorAnswerCheck.h"
#include "ClaimKit/calculator/CalculatorResults.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/Logger.h"

namespace ck {

std::optional<QString> ClaimCalculatorGridSource::storeResult(const std::vector<std::vector<ClaimCalculatorAnswer>> &rows,
                                                              const std::vector<ClaimCalculatorAnswer> &headerAnswers)
{
    const IncidentReportPtr report = m_claim.currentReport();
    if (!report || !report->travelReport())
        return noTravelReportReason();
    QString reason;
    const auto checked = CalculatorAnswerCheck::check(m_calculator, rows, headerAnswers, &reason);
    if (!checked) {
        CK_LOG_DEBUG(QStringLiteral("Calculator %1 refused its answers: %2").arg(m_calculator.code, reason));
        return reason;
    }
    // The table is built from the checked rows and header answers, not from the arguments, and
    // appended only after both refusals are past.
    CalculatorResults::append(*report, m_calculator.calculatorResult(checked->rows, checked->headerAnswers));
    return std::nullopt;
}

} // namespace ck
