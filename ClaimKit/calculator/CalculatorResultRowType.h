#pragma once

#include <QtGlobal>

#include <optional>

namespace ck {

// The kind of a result row, by the numbers the back end reads (not those of CalculatorColumnType).
enum class CalculatorResultRowType { header = 2, column = 0, summary = 1 };

inline std::optional<CalculatorResultRowType> calculatorResultRowType(qint64 rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return CalculatorResultRowType(rawValue);
}

} // namespace ck
