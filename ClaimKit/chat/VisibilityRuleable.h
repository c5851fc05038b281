#pragma once

#include <QString>

namespace ck {

// A chat segment whose events and actions are shown or hidden by rules on the answers given.
class VisibilityRuleable {
public:
    virtual ~VisibilityRuleable() = default;
    virtual void applyVisibilityRules(const QString &forEventId, const QString &answerValue) = 0;
};

} // namespace ck
