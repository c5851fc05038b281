/*
 * Writes a computed table as one JSON object, letting each row serialise itself and keeping the
 * rows' order.
 */
#include "ClaimKit/calculator/CalculatorResult.h"

#include <QJsonArray>

namespace ck {

QJsonObject CalculatorResult::toJSON() const
{
    QJsonArray written;
    for (const CalculatorResultRow &row : rows)
        written.append(row.toJSON());
    return QJsonObject{{QStringLiteral("calculatorTypeId"), calculatorTypeId}, {QStringLiteral("rows"), written}};
}

} // namespace ck
