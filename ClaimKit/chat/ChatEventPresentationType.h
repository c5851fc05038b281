#pragma once

#include <cstdint>
#include <optional>

namespace ck {

// How a chat event is shown. A chat script gives it as the integer of its case
// ("presentationTypeId").
enum class ChatEventPresentationType { OperatorMessageBubble = 0, UserAnswerBubble = 1, Modal = 2, StatusCard = 3 };

inline std::int64_t rawValue(ChatEventPresentationType type)
{
    return static_cast<std::int64_t>(type);
}

// The case of a script's integer; none for an integer that names no case.
inline std::optional<ChatEventPresentationType> chatEventPresentationTypeFromRawValue(std::int64_t raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<ChatEventPresentationType>(raw);
}

} // namespace ck
