#pragma once

#include "ClaimKit/processguide/document/VisibilityRule.h"

#include <QString>

#include <vector>

namespace ck {

// A chat segment that owns visibility rules: after each answer the chat controller asks it to show
// or hide its events and actions by the rules the answer triggers (the process-guide step).
class VisibilityRuleable {
public:
    virtual ~VisibilityRuleable() = default;
    virtual const std::vector<VisibilityRule> &visibilityRules() const = 0;
    // One answer value given on the event with that id; a list answer comes one value at a time.
    virtual void applyVisibilityRules(const QString &forEventId, const QString &answerValue) = 0;
};

} // namespace ck
