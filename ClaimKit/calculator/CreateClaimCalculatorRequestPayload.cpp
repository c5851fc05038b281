/*
 * Writes the request body by letting each result serialise itself, in vector order; without
 * results the array is present but empty.
 */
#include "ClaimKit/calculator/CreateClaimCalculatorRequestPayload.h"

#include <QJsonArray>

namespace ck {

QJsonObject CreateClaimCalculatorRequestPayload::toJSON() const
{
    QJsonArray results;
    for (const CalculatorResult &result : calculatorTypeResults)
        results.append(result.toJSON());
    return QJsonObject{{QStringLiteral("calculatorTypeResults"), results}, {QStringLiteral("isLocked"), true}};
}

} // namespace ck
