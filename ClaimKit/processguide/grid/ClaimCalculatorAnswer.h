#pragma once

#include <QString>

#include <optional>

namespace ck {

// One answer value of a cell of a calculator grid (none when the cell has none) and the calculator
// template the cell's column stands for; a multi-select cell gives one per value chosen. The grid
// makes them; the claim calculator computes its result from them.
struct ClaimCalculatorAnswer {
    std::optional<QString> value;
    QString templateId;

    friend bool operator==(const ClaimCalculatorAnswer &, const ClaimCalculatorAnswer &) = default;
};

} // namespace ck
