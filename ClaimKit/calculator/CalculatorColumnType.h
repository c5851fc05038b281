#pragma once

#include <QtGlobal>

#include <optional>

namespace ck {

// Where a calculator template sits in the table: a header field, a column of the customer's rows,
// or a summary field.
enum class CalculatorColumnType { header = 0, column = 1, summary = 2 };

inline std::optional<CalculatorColumnType> calculatorColumnType(qint64 rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return CalculatorColumnType(rawValue);
}

} // namespace ck
