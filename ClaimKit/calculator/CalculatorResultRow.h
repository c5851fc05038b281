#pragma once

#include "ClaimKit/calculator/CalculatorResultRowType.h"
#include "ClaimKit/calculator/CalculatorResultRowValue.h"
#include "ClaimKit/calculator/JSONConvertable.h"

#include <QString>

#include <vector>

namespace ck {

// One row of a result table: header and summary rows carry number 0, the customer's rows 1, 2, ...
struct CalculatorResultRow final : JSONConvertable {
    CalculatorResultRow(QString id, qint64 number, CalculatorResultRowType type, std::vector<CalculatorResultRowValue> values)
        : id(std::move(id)), number(number), type(type), values(std::move(values))
    {
    }

    QString id;
    qint64 number = 0;
    CalculatorResultRowType type = CalculatorResultRowType::column;
    std::vector<CalculatorResultRowValue> values;

    // {"id", "number", "type" (2 header, 0 column, 1 summary), "values"}.
    QJsonObject toJSON() const override;
};

} // namespace ck
