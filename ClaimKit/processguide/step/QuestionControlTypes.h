#pragma once

#include "ClaimKit/chat/ChatInputControllType.h"
#include "ClaimKit/processguide/document/ProcessguideQuestionControlType.h"

#include <optional>

namespace ck {

// The chat input control that answers a question's control type, and back.
class QuestionControlTypes {
public:
    // Nothing for MultiSelect and CheckBox, which the chat does not ask directly.
    static std::optional<ChatInputControllType> inputControlType(ProcessguideQuestionControlType type);
    // None (and an absent or unknown control) gives RadioButton.
    static ProcessguideQuestionControlType questionControlType(ChatInputControllType type);
};

} // namespace ck
