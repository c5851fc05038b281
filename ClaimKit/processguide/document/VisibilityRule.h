#pragma once

#include "ClaimKit/model/RawValueEnum.h"
#include "ClaimKit/processguide/document/VisibilityRuleControl.h"

#include <QJsonObject>

#include <optional>
#include <vector>

namespace ck {

// When an answer named by a from-control is given, the rule's targets become visible or hidden.
struct VisibilityRule {
    enum class JSONKey { visible, fromControls, targetControls };

    bool visible = true;
    std::vector<VisibilityRuleControl> fromControls;
    std::vector<VisibilityRuleControl> targetControls;

    // Nothing when "visible" is no boolean or a list is not an array of objects; controls that
    // fail are dropped from their list.
    static std::optional<VisibilityRule> fromJson(const QJsonObject &json);
    friend bool operator==(const VisibilityRule &, const VisibilityRule &) = default;
};

template <>
struct RawValues<VisibilityRule::JSONKey> {
    using K = VisibilityRule::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 3> table{
        {{K::visible, "visible"}, {K::fromControls, "fromControls"}, {K::targetControls, "targetControls"}}};
};

} // namespace ck
