/*
 * Reads one group with its questions and, when given a ProcessguideReading, adds to its counts.
 * Questions sent are counted before the group can fail and questions read only after it has
 * succeeded, so the gap between the two covers single dropped questions as well as whole dropped
 * groups.
 */
#include "ClaimKit/processguide/document/ProcessguideVisualGroup.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

#include <QJsonArray>

#include <algorithm>

namespace ck {

std::optional<ProcessguideVisualGroup> ProcessguideVisualGroup::fromJson(const QJsonObject &json, ProcessguideReading *reading)
{
    const QJsonValue sentQuestions = json.value(rawValue(JSONKey::questions));
    // Added to the count, not assigned, so one reading can gather several groups. This has to stay
    // ahead of the early return below.
    if (reading && sentQuestions.isArray())
        reading->questionsSent += sentQuestions.toArray().size();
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
        else if (reading)
            reading->leftOut << QStringLiteral("question %1 of group %2").arg(i + 1).arg(*id);
    }
    if (reading)
        reading->questionsRead += qsizetype(group.questions.size());
    std::stable_sort(group.questions.begin(), group.questions.end(),
                     [](const ProcessguideQuestion &a, const ProcessguideQuestion &b) { return a.sequence < b.sequence; });
    return group;
}

} // namespace ck
