#pragma once

#include "ClaimKit/calculator/JSONConvertable.h"

#include <QString>

#include <optional>

namespace ck {

// One cell of a result row: the customer's answer (none when there is none), the template it
// answers and the row that holds it.
struct CalculatorResultRowValue final : JSONConvertable {
    CalculatorResultRowValue(QString id, std::optional<QString> value, QString calculatorTemplateId,
                             QString calculatorResultRowId)
        : id(std::move(id)), value(std::move(value)), calculatorTemplateId(std::move(calculatorTemplateId)),
          calculatorResultRowId(std::move(calculatorResultRowId))
    {
    }

    QString id;
    std::optional<QString> value;
    QString calculatorTemplateId;
    QString calculatorResultRowId;

    // {"id", "value" (null when absent), "calculatorTemplateId", "calculatorResultRowId"}.
    QJsonObject toJSON() const override;
};

} // namespace ck
