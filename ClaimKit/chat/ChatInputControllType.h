#pragma once

#include "ClaimKit/model/RawValueEnum.h"

#include <QString>

namespace ck {

// The input control that follows a chat event, and the kind of the event's actions.
enum class ChatInputControllType { ButtonInput, ListInput, TextInput, Grid, CalculatorGrid, MultiImage, None };

template <>
struct RawValues<ChatInputControllType> {
    using T = ChatInputControllType;
    static constexpr std::array<std::pair<T, const char *>, 7> table{{
        {T::ButtonInput, "ButtonInput"}, {T::ListInput, "ListInput"}, {T::TextInput, "TextInput"}, {T::Grid, "Grid"},
        {T::CalculatorGrid, "CalculatorGrid"}, {T::MultiImage, "MultiImage"}, {T::None, "None"},
    }};
};

// The case whose raw value equals `text` exactly; None for any other text.
inline ChatInputControllType chatInputControllTypeFromString(const QString &text)
{
    return fromRawValue<ChatInputControllType>(text).value_or(ChatInputControllType::None);
}

// The name of the nib that holds the control of the kind: the raw value and "ControllerView" for
// the button, list and text kinds; empty for the kinds without a control at the foot of the chat.
inline QString nibName(ChatInputControllType type)
{
    switch (type) {
    case ChatInputControllType::ButtonInput:
    case ChatInputControllType::ListInput:
    case ChatInputControllType::TextInput: return rawValue(type) + QStringLiteral("ControllerView");
    case ChatInputControllType::Grid:
    case ChatInputControllType::CalculatorGrid:
    case ChatInputControllType::MultiImage:
    case ChatInputControllType::None: break;
    }
    return QString();
}

} // namespace ck
