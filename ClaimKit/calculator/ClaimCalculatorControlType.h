#pragma once

#include "ClaimKit/processguide/document/ProcessguideQuestionControlType.h"

#include <optional>

namespace ck {

// The input control of a calculator template, by the back end's numbers (7 to 11 and 14 to 19 are
// no control type).
enum class ClaimCalculatorControlType {
    CheckBox = 0,
    DropDown = 1,
    RadioButton = 2,
    TextBox = 3,
    CheckboxList = 4,
    MultiImage = 5,
    Party = 6,
    MultiSelectDropdown = 12,
    MultiSelectCheckboxList = 13,
    Custom = 20,
    Damagezone = 21,
    Grid = 22,
};

std::optional<ClaimCalculatorControlType> claimCalculatorControlType(qint64 rawValue);
// The question control a grid question of this type uses; none for the types the grid cannot show.
std::optional<ProcessguideQuestionControlType> questionControlType(ClaimCalculatorControlType type);

} // namespace ck
