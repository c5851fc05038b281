/*
 * Reads one control of a visibility rule, all or nothing: without a readable code and readable
 * values there is no control, and the rule goes on without it.
 */
#include "ClaimKit/processguide/document/VisibilityRuleControl.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

namespace ck {

std::optional<VisibilityRuleControl> VisibilityRuleControl::fromJson(const QJsonObject &json)
{
    const auto code = guidejson::text(json, rawValue(JSONKey::code));
    const auto values = guidejson::texts(json, rawValue(JSONKey::triggerValues));
    if (!code || !values)
        return std::nullopt;
    return VisibilityRuleControl{*code, *values};
}

} // namespace ck
