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

} // namespace ck
