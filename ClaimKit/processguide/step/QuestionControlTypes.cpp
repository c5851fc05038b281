/*
 * Translates between a question's control type and the chat's input control with two switches that
 * must be kept in step. A control type that has an input control comes back unchanged from the
 * round trip.
 */
#include "ClaimKit/processguide/step/QuestionControlTypes.h"

namespace ck {

std::optional<ChatInputControllType> QuestionControlTypes::inputControlType(ProcessguideQuestionControlType type)
{
    using Q = ProcessguideQuestionControlType;
    switch (type) {
    case Q::RadioButton:
        return ChatInputControllType::ButtonInput;
    case Q::DropDown:
        return ChatInputControllType::ListInput;
    case Q::TextBox:
        return ChatInputControllType::TextInput;
    case Q::Grid:
        return ChatInputControllType::Grid;
    case Q::CalculatorGrid:
        return ChatInputControllType::CalculatorGrid;
    case Q::MultiImage:
        return ChatInputControllType::MultiImage;
    case Q::MultiSelect:
    case Q::CheckBox:
        return std::nullopt;
    }
    // Only a value outside the enumerators gets here; leaving out a default label lets compilers
    // warn about an unhandled new one.
    return std::nullopt;
}

ProcessguideQuestionControlType QuestionControlTypes::questionControlType(ChatInputControllType type)
{
    using C = ChatInputControllType;
    switch (type) {
    case C::ListInput:
        return ProcessguideQuestionControlType::DropDown;
    case C::TextInput:
        return ProcessguideQuestionControlType::TextBox;
    case C::Grid:
        return ProcessguideQuestionControlType::Grid;
    case C::CalculatorGrid:
        return ProcessguideQuestionControlType::CalculatorGrid;
    case C::MultiImage:
        return ProcessguideQuestionControlType::MultiImage;
    // Two inputs share this result, so RadioButton does not prove that a button control was set:
    // it also stands for no control at all.
    case C::ButtonInput:
    case C::None:
        return ProcessguideQuestionControlType::RadioButton;
    }
    return ProcessguideQuestionControlType::RadioButton;
}

} // namespace ck
