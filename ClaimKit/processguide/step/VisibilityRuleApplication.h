#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/processguide/document/VisibilityRule.h"

#include <QString>

#include <vector>

namespace ck {

// Shows and hides a step's events and actions after one answer. Questions are matched by their
// whole code: an answer to "q1" triggers the rules from "q1" and no others ("q10", "q12"), and a
// target "q1" reaches the events of question q1 only.
class VisibilityRuleApplication {
public:
    // The code of the question the event belongs to; the id itself for an event of another kind.
    static QString questionCodeOf(const ChatEventType &event);
    // For each rule, in list order, with a from-control of question `answeredCode` that lists
    // `value` (letter case counts): the events of its target questions and the actions whose ids
    // its targets list take the rule's visibility. A later rule wins over an earlier one.
    static void apply(const std::vector<VisibilityRule> &rules, const QString &answeredCode, const QString &value,
                      std::vector<ChatEventPtr> &events, std::vector<ChatEventActionPtr> &actions);
};

} // namespace ck
