#pragma once

#include "ClaimKit/model/RawValueEnum.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ck {

// One side of a visibility rule: a question code and values. In a from-control the values are the
// answers that trigger; in a target control they are the ids of the actions shown or hidden.
struct VisibilityRuleControl {
    enum class JSONKey { code, triggerValues };

    QString code;
    QStringList triggerValues;

    // Nothing unless "code" is a string and "triggerValues" an array of strings.
    static std::optional<VisibilityRuleControl> fromJson(const QJsonObject &json);
    friend bool operator==(const VisibilityRuleControl &, const VisibilityRuleControl &) = default;
};

template <>
struct RawValues<VisibilityRuleControl::JSONKey> {
    using K = VisibilityRuleControl::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 2> table{{{K::code, "code"}, {K::triggerValues, "triggerValues"}}};
};

} // namespace ck
