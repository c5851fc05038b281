#pragma once

#include "ClaimKit/calculator/CalculatorResultRow.h"
#include "ClaimKit/calculator/JSONConvertable.h"

#include <QString>

#include <vector>

namespace ck {

// The table computed from one calculator's grid: header row, the customer's rows, summary row.
struct CalculatorResult final : JSONConvertable {
    CalculatorResult(QString calculatorTypeId, std::vector<CalculatorResultRow> rows)
        : calculatorTypeId(std::move(calculatorTypeId)), rows(std::move(rows))
    {
    }

    QString calculatorTypeId;
    std::vector<CalculatorResultRow> rows;

    // {"calculatorTypeId", "rows"}.
    QJsonObject toJSON() const override;
};

} // namespace ck
