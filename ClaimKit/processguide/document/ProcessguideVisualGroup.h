#pragma once

#include "ClaimKit/model/RawValueEnum.h"
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"
#include "ClaimKit/processguide/document/ProcessguideReading.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace ck {

// A group of questions of a guide, shown one after the other.
struct ProcessguideVisualGroup {
    enum class JSONKey { id, name, sequence, questions };

    QString id;
    QString name;
    qint64 sequence = 0;
    std::vector<ProcessguideQuestion> questions; // ascending sequence, equal ones in document order

    // Nothing when a key is missing or of another type; questions that fail are dropped. `reading`,
    // when given, counts the group's questions sent (also when the group itself is dropped) and read.
    static std::optional<ProcessguideVisualGroup> fromJson(const QJsonObject &json, ProcessguideReading *reading = nullptr);
};

template <>
struct RawValues<ProcessguideVisualGroup::JSONKey> {
    using K = ProcessguideVisualGroup::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 4> table{
        {{K::id, "id"}, {K::name, "name"}, {K::sequence, "sequence"}, {K::questions, "questions"}}};
};

} // namespace ck
