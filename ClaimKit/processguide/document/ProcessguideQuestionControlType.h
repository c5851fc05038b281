#pragma once

#include "ClaimKit/model/RawValueEnum.h"

namespace ck {

// How a process-guide question is answered. MultiSelect and CheckBox questions are answered only as
// columns of a grid row.
enum class ProcessguideQuestionControlType { RadioButton, DropDown, TextBox, Grid, CalculatorGrid, MultiImage, MultiSelect, CheckBox };

template <>
struct RawValues<ProcessguideQuestionControlType> {
    using T = ProcessguideQuestionControlType;
    static constexpr std::array<std::pair<T, const char *>, 8> table{{
        {T::RadioButton, "RadioButton"}, {T::DropDown, "DropDown"}, {T::TextBox, "TextBox"}, {T::Grid, "Grid"},
        {T::CalculatorGrid, "CalculatorGrid"}, {T::MultiImage, "MultiImage"}, {T::MultiSelect, "MultiSelect"},
        {T::CheckBox, "CheckBox"},
    }};
};

} // namespace ck
