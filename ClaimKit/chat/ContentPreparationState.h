#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/EmbedableContent.h"

#include <variant>

namespace ck {

// The content-preparation state of one chat row: when to prepare an event's content and when to
// show it. The transition depends only on its input, never on the state it leaves.
class EmbedaleContentPreperationState {
public:
    enum class State { AwaitingContent, PreparingContent, ContentPrepared, PreparingContentFailed };

    struct RecievedEvent {
        ChatEventPtr event;
    };
    struct EmbedableContentPrepared {
        EmbedableContentPtr emebdableContent;
        ChatEventPtr event;
    };
    struct FailedToPrepareEmbedableContent {
        AnyError error;
        ChatEventPtr event;
    };
    using InputEvent = std::variant<RecievedEvent, EmbedableContentPrepared, FailedToPrepareEmbedableContent>;

    struct PrepareEmbedableContent {
        ChatEventPtr event;
    };
    struct DisplayEvent {
        ChatEventPtr event;
        EmbedableContentPtr embedableContent;
    };
    struct HandePreparingEmbedableContentFailed {
        AnyError error;
        ChatEventPtr event;
    };
    using OutputCommand = std::variant<PrepareEmbedableContent, DisplayEvent, HandePreparingEmbedableContentFailed>;

    static State initialState() { return State::AwaitingContent; }

    State state() const { return m_state; }
    OutputCommand transition(const InputEvent &input);

private:
    State m_state = initialState();
};

} // namespace ck
