/*
 * Builds the questionnaire from its JSON document. The two texts and the group array are required,
 * while single groups or rules that cannot be read are dropped and the rest is kept. Groups are
 * sorted after reading; rules keep the document's order.
 */
#include "ClaimKit/processguide/document/Processguide.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

#include <algorithm>

namespace ck {

std::optional<Processguide> Processguide::fromJson(const QJsonObject &json, ProcessguideReading *reading)
{
    const auto code = guidejson::text(json, rawValue(JSONKey::code));
    if (!code)
        return std::nullopt;
    const auto processName = guidejson::text(json, rawValue(JSONKey::processName));
    if (!processName)
        return std::nullopt;
    const auto groups = guidejson::objects(json, rawValue(JSONKey::visualGroups));
    if (!groups)
        return std::nullopt;
    Processguide guide{*code, *processName, {}, {}};
    // Adds to the count instead of setting it, so one reading can collect several documents.
    if (reading)
        reading->groupsSent += groups->size();
    for (qsizetype i = 0; i < groups->size(); ++i) {
        if (auto group = ProcessguideVisualGroup::fromJson(groups->at(i).toObject(), reading))
            guide.visualGroups.push_back(std::move(*group));
        else if (reading)
            reading->leftOut << QStringLiteral("group %1").arg(i + 1);
    }
    if (reading)
        reading->groupsRead += qsizetype(guide.visualGroups.size());
    // Stable, so groups with equal sequence numbers stay in document order.
    std::stable_sort(guide.visualGroups.begin(), guide.visualGroups.end(),
                     [](const ProcessguideVisualGroup &a, const ProcessguideVisualGroup &b) { return a.sequence < b.sequence; });
    if (const auto rules = guidejson::objects(json, rawValue(JSONKey::visibilityRules))) {
        for (const QJsonValue &element : *rules) {
            if (auto rule = VisibilityRule::fromJson(element.toObject()))
                guide.visibilityRules.push_back(std::move(*rule));
        }
    }
    return guide;
}

} // namespace ck
