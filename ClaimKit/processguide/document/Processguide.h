#pragma once

#include "ClaimKit/model/RawValueEnum.h"
#include "ClaimKit/processguide/document/ProcessguideReading.h"
#include "ClaimKit/processguide/document/ProcessguideVisualGroup.h"
#include "ClaimKit/processguide/document/VisibilityRule.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace ck {

// The questionnaire the back end serves for the incident the customer picked.
struct Processguide {
    enum class JSONKey { code, processName, visualGroups, visibilityRules };

    QString code;
    QString processName;
    std::vector<ProcessguideVisualGroup> visualGroups; // ascending sequence
    std::vector<VisibilityRule> visibilityRules;        // document order; may be empty

    // Nothing when "code" or "processName" is no string or "visualGroups" no array of objects.
    // Groups and rules that fail are dropped; rules that are not an array of objects give none.
    // `reading`, when given, counts the groups and questions sent and read.
    static std::optional<Processguide> fromJson(const QJsonObject &json, ProcessguideReading *reading = nullptr);
};

template <>
struct RawValues<Processguide::JSONKey> {
    using K = Processguide::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 4> table{{
        {K::code, "code"}, {K::processName, "processName"}, {K::visualGroups, "visualGroups"},
        {K::visibilityRules, "visibilityRules"},
    }};
};

} // namespace ck
