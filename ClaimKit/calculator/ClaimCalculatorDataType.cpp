/*
 * Reads the back end's data type numbers and reduces them to the fewer types a grid question uses.
 */
#include "ClaimKit/calculator/ClaimCalculatorDataType.h"

namespace ck {

std::optional<ClaimCalculatorDataType> claimCalculatorDataType(qint64 rawValue)
{
    // Age must stay the last enumerator and the numbers without gaps: 12 gives Age, 13 nothing.
    // The check precedes the cast, which would accept other numbers.
    if (rawValue < 0 || rawValue > qint64(ClaimCalculatorDataType::Age))
        return std::nullopt;
    return ClaimCalculatorDataType(rawValue);
}

std::optional<DataType> questionDataType(ClaimCalculatorDataType type)
{
    using C = ClaimCalculatorDataType;
    switch (type) {
    case C::String:
        return DataType::String;
    case C::Integer:
    case C::Percent:
    case C::Age:
        return DataType::Integer;
    case C::Decimal:
    case C::Currency:
    case C::Distance:
        return DataType::Double;
    case C::Date:
        return DataType::Date;
    case C::Time:
        return DataType::Time;
    case C::DateTime:
        return DataType::DateTime;
    case C::Boolean:
    case C::Character:
    case C::Artifact:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ck
