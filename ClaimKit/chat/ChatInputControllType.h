#pragma once

#include <QString>

namespace ck {

// The input control that follows a chat event, and the kind of the event's actions.
enum class ChatInputControllType { ButtonInput, ListInput, TextInput, Grid, CalculatorGrid, MultiImage, None };

QString rawValue(ChatInputControllType type);
// The case whose raw value equals `text` exactly; None for any other text.
ChatInputControllType chatInputControllTypeFromString(const QString &text);

} // namespace ck
