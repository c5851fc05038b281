/*
 * Decides what an event's content needs next: an input sets the new state and returns one command
 * for the caller, which feeds the outcome of a preparation back in as a further input.
 */
#include "ClaimKit/chat/ContentPreparationState.h"

namespace ck {

EmbedaleContentPreperationState::OutputCommand EmbedaleContentPreperationState::transition(const InputEvent &input)
{
    if (const auto *received = std::get_if<RecievedEvent>(&input)) {
        const ChatEventPtr &event = received->event;
        if (event->hasEmbedableContentProvider() && !event->hasEmbedableContent()) {
            m_state = State::PreparingContent;
            return PrepareEmbedableContent{event};
        }
        m_state = State::ContentPrepared;
        return DisplayEvent{event, event->embedableContent};
    }
    if (const auto *prepared = std::get_if<EmbedableContentPrepared>(&input)) {
        m_state = State::ContentPrepared;
        return DisplayEvent{prepared->event, prepared->emebdableContent};
    }
    // Only the failure is left here, so a new input type needs its own branch above or std::get
    // throws.
    const auto &failed = std::get<FailedToPrepareEmbedableContent>(input);
    m_state = State::PreparingContentFailed;
    return HandePreparingEmbedableContentFailed{failed.error, failed.event};
}

} // namespace ck
