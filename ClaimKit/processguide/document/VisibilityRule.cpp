/*
 * Reads a visibility rule, using one helper for both of its control lists. A broken control is
 * lost alone, but a broken list or flag loses the whole rule.
 */
#include "ClaimKit/processguide/document/VisibilityRule.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

namespace ck {

namespace {

std::vector<VisibilityRuleControl> controls(const QJsonArray &objects)
{
    std::vector<VisibilityRuleControl> result;
    for (const QJsonValue &element : objects) {
        if (auto control = VisibilityRuleControl::fromJson(element.toObject()))
            result.push_back(std::move(*control));
    }
    return result;
}

} // namespace

std::optional<VisibilityRule> VisibilityRule::fromJson(const QJsonObject &json)
{
    const auto visible = guidejson::boolean(json, rawValue(JSONKey::visible));
    const auto from = guidejson::objects(json, rawValue(JSONKey::fromControls));
    const auto targets = guidejson::objects(json, rawValue(JSONKey::targetControls));
    // Tests presence only, so a rule with visible = false is kept. A list that ends up empty does
    // not reject the rule either.
    if (!visible || !from || !targets)
        return std::nullopt;
    return VisibilityRule{*visible, controls(*from), controls(*targets)};
}

} // namespace ck
