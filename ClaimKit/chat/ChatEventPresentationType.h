#pragma once

#include <cstdint>
#include <optional>

namespace ck {

// How a chat event is shown.
enum class ChatEventPresentationType { OperatorMessageBubble = 0, UserAnswerBubble = 1, Modal = 2, StatusCard = 3 };

inline std::int64_t rawValue(ChatEventPresentationType type)
{
    return static_cast<std::int64_t>(type);
}

inline std::optional<ChatEventPresentationType> chatEventPresentationTypeFromRawValue(std::int64_t raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<ChatEventPresentationType>(raw);
}

} // namespace ck
