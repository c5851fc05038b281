/*
 * Translates the back end's control numbers in two steps: a number to an enumerator, and that to a
 * question control, with nothing returned where either has no match.
 */
#include "ClaimKit/calculator/ClaimCalculatorControlType.h"

namespace ck {

std::optional<ClaimCalculatorControlType> claimCalculatorControlType(qint64 rawValue)
{
    using C = ClaimCalculatorControlType;
    // The numbers have gaps, so a range check would not do: 12 finds MultiSelectDropdown, while 7
    // matches nothing. An enumerator left out of this list is never read.
    for (C type : {C::CheckBox, C::DropDown, C::RadioButton, C::TextBox, C::CheckboxList, C::MultiImage, C::Party,
                   C::MultiSelectDropdown, C::MultiSelectCheckboxList, C::Custom, C::Damagezone, C::Grid}) {
        if (qint64(type) == rawValue)
            return type;
    }
    return std::nullopt;
}

std::optional<ProcessguideQuestionControlType> questionControlType(ClaimCalculatorControlType type)
{
    using C = ClaimCalculatorControlType;
    using Q = ProcessguideQuestionControlType;
    switch (type) {
    case C::CheckBox:
        return Q::CheckBox;
    case C::DropDown:
    case C::CheckboxList:
        return Q::DropDown;
    case C::RadioButton:
        return Q::RadioButton;
    case C::TextBox:
        return Q::TextBox;
    case C::MultiSelectDropdown:
    case C::MultiSelectCheckboxList:
        return Q::MultiSelect;
    case C::MultiImage:
    case C::Party:
    case C::Custom:
    case C::Damagezone:
    case C::Grid:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ck
