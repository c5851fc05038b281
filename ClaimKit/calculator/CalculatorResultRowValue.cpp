/*
 * Writes one cell as JSON, with an explicit null for a missing answer, so the "value" key is
 * present either way.
 */
#include "ClaimKit/calculator/CalculatorResultRowValue.h"

namespace ck {

QJsonObject CalculatorResultRowValue::toJSON() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("value"), value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("calculatorTemplateId"), calculatorTemplateId},
        {QStringLiteral("calculatorResultRowId"), calculatorResultRowId},
    };
}

} // namespace ck
