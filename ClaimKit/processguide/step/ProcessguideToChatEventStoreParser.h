#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/processguide/document/Processguide.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ck {

// Turns a guide into the events and actions of its chat step. Every identifier starts with the
// question's code: the question's first event is the code itself, a radio button's action the
// code, ":" and the alternative's code, and modal steps add fixed suffixes ("-show-grid", ...).
// The actions that end a question, and its modal event, lead to the first event of the next
// question that the chat can ask, in this group or a later one.
class ProcessguideToChatEventStoreParser {
public:
    // One event with the actions it offers.
    struct Stage {
        ChatEventPtr event;
        std::vector<ChatEventActionPtr> actions;
    };
    using EventsAndActions = std::pair<std::vector<ChatEventPtr>, std::vector<ChatEventActionPtr>>;

    // The events in question order and the actions in the order of their events. A question that
    // yields no events (multi-select and check-box questions, which only grid rows ask), or whose
    // identifiers an earlier question already took, is passed over: the question before it leads
    // to the one after it.
    static EventsAndActions parse(const Processguide &guide);
    // The stages of one question; the trailing event is the next question's code, or none for the
    // last question.
    static std::vector<Stage> eventsAndActions(const ProcessguideQuestion &question,
                                               const std::optional<QString> &trailingEventId);
};

} // namespace ck
