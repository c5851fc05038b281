#pragma once

#include "ClaimKit/model/ValueRecords.h"

#include <optional>

namespace ck {

// The kind of value of a calculator template, by the back end's numbers 0 to 12.
enum class ClaimCalculatorDataType {
    String = 0,
    Integer = 1,
    Decimal = 2,
    DateTime = 3,
    Date = 4,
    Boolean = 5,
    Character = 6,
    Time = 7,
    Artifact = 8,
    Currency = 9,
    Distance = 10,
    Percent = 11,
    Age = 12,
};

std::optional<ClaimCalculatorDataType> claimCalculatorDataType(qint64 rawValue);
// The data type a grid question of this type uses; none for Boolean, Character and Artifact.
std::optional<DataType> questionDataType(ClaimCalculatorDataType type);

} // namespace ck
