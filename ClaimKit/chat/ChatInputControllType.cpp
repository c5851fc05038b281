/*
 * Converts input control kinds to and from their names through one table.
 */
#include "chat/ChatInputControllType.h"

#include <array>

namespace ck {

namespace {
// Indexed by the enum's value, so the order must match its declaration: TextInput is 2, and entry
// 2 is "TextInput".
constexpr std::array<const char *, 7> rawValues = {"ButtonInput", "ListInput",  "TextInput", "Grid",
                                                   "CalculatorGrid", "MultiImage", "None"};
}

QString rawValue(ChatInputControllType type)
{
    return QString::fromLatin1(rawValues[static_cast<std::size_t>(type)]);
}

ChatInputControllType chatInputControllTypeFromString(const QString &text)
{
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (text == QLatin1String(rawValues[i]))
            return static_cast<ChatInputControllType>(i);
    }
    return ChatInputControllType::None;
}

} // namespace ck
