/*
 * Applies visibility rules by comparing an answer with each rule's from-controls and, on a match,
 * setting the visibility of the events and actions its targets name. The objects are changed in
 * place; nothing is added to or removed from the lists.
 */
#include "ClaimKit/processguide/step/VisibilityRuleApplication.h"

#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include <algorithm>

namespace ck {

namespace {

bool isTriggered(const VisibilityRule &rule, const QString &answeredCode, const QString &value)
{
    // Without the check for an empty code, a from-control that names no question would match an
    // answer whose code is empty too.
    return std::any_of(rule.fromControls.begin(), rule.fromControls.end(), [&](const VisibilityRuleControl &from) {
        return !from.code.isEmpty() && from.code == answeredCode && from.triggerValues.contains(value);
    });
}

bool targetsQuestion(const VisibilityRule &rule, const QString &code)
{
    return std::any_of(rule.targetControls.begin(), rule.targetControls.end(),
                       [&](const VisibilityRuleControl &target) { return target.code == code; });
}

bool targetsAction(const VisibilityRule &rule, const QString &actionId)
{
    // In a target, triggerValues holds action ids such as "q1:A", not answers, and the target's
    // code is not consulted here.
    return std::any_of(rule.targetControls.begin(), rule.targetControls.end(),
                       [&](const VisibilityRuleControl &target) { return target.triggerValues.contains(actionId); });
}

} // namespace

QString VisibilityRuleApplication::questionCodeOf(const ChatEventType &event)
{
    // A question's opening and modal events give the same code here although their ids differ, so
    // a rule reaches both.
    if (const auto *guideEvent = dynamic_cast<const ProcessguideChatEvent *>(&event))
        return guideEvent->owningQuestionCode();
    return event.id;
}

void VisibilityRuleApplication::apply(const std::vector<VisibilityRule> &rules, const QString &answeredCode,
                                      const QString &value, std::vector<ChatEventPtr> &events,
                                      std::vector<ChatEventActionPtr> &actions)
{
    for (const VisibilityRule &rule : rules) {
        // An untriggered rule is skipped, not reversed: if "yes" hid a question, a later "no"
        // leaves it hidden unless another rule shows it.
        if (!isTriggered(rule, answeredCode, value))
            continue;
        for (const ChatEventPtr &event : events) {
            if (targetsQuestion(rule, questionCodeOf(*event)))
                event->setVisible(rule.visible);
        }
        for (const ChatEventActionPtr &action : actions) {
            if (targetsAction(rule, action->id))
                action->setVisible(rule.visible);
        }
    }
}

} // namespace ck
