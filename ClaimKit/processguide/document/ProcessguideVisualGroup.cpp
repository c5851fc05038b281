#include "ClaimKit/processguide/document/ProcessguideVisualGroup.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

#include <algorithm>

namespace ck {

std::optional<ProcessguideVisualGroup> ProcessguideVisualGroup::fromJson(const QJsonObject &json, QStringList *unread)
{
    const auto id = guidejson::text(json, rawValue(JSONKey::id));
    const auto name = guidejson::text(json, rawValue(JSONKey::name));
    const auto sequence = guidejson::integer(json, rawValue(JSONKey::sequence));
    const auto questions = guidejson::objects(json, rawValue(JSONKey::questions));
    if (!id || !name || !sequence || !questions)
        return std::nullopt;
    ProcessguideVisualGroup group{*id, *name, *sequence, {}};
    for (qsizetype i = 0; i < questions->size(); ++i) {
        if (auto question = ProcessguideQuestion::fromJson(questions->at(i).toObject()))
            group.questions.push_back(std::move(*question));
        else if (unread)
            *unread << QStringLiteral("question %1 of group %2").arg(i + 1).arg(*id);
    }
    std::stable_sort(group.questions.begin(), group.questions.end(),
                     [](const ProcessguideQuestion &a, const ProcessguideQuestion &b) { return a.sequence < b.sequence; });
    return group;
}

} // namespace ck
