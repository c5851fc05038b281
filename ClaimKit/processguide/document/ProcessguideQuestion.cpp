/*
 * Turns one JSON object into a question together with its answers, its validators and, by
 * recursion, its sub-questions. One unreadable required key rejects the whole question, while the
 * three lists are optional and a bad element in them costs only itself. The question's data type
 * is handed on to its validators, so it has to be known before they are read. Answers are put in
 * order while reading; sub-questions stay in document order until questionsBySequence returns a
 * sorted copy.
 */
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

#include <algorithm>

namespace ck {

namespace {

using Key = ProcessguideQuestion::JSONKey;

QString key(Key k)
{
    return rawValue(k);
}

std::vector<ProcessguideAnswer> orderedAlternatives(const QJsonArray &objects)
{
    std::vector<ProcessguideAnswer> alternatives;
    for (const QJsonValue &element : objects) {
        if (auto answer = ProcessguideAnswer::fromJson(element.toObject()))
            alternatives.push_back(std::move(*answer));
    }
    // The sort has to come before the partition, because a sort done afterwards would mix the
    // favourites back in. With sequences 3, 1 (favourite), 2 and 4 (favourite), sorting gives 1,
    // 2, 3, 4 and the stable partition then gives 1, 4, 2, 3.
    std::stable_sort(alternatives.begin(), alternatives.end(),
                     [](const ProcessguideAnswer &a, const ProcessguideAnswer &b) { return a.sequence < b.sequence; });
    // Favourites first, each part in sequence order.
    std::stable_partition(alternatives.begin(), alternatives.end(),
                          [](const ProcessguideAnswer &a) { return a.isFavourite == true; });
    return alternatives;
}

// The data type comes from the question, not from the validator's own JSON. It is kept in the
// validator and in its bounds, where it decides whether a numeric check takes place.
std::vector<ProcessguideValidator> readValidators(const QJsonArray &objects, DataType dataType)
{
    std::vector<ProcessguideValidator> result;
    for (const QJsonValue &element : objects) {
        if (auto validator = ProcessguideValidator::fromJson(element.toObject(), dataType))
            result.push_back(std::move(*validator));
    }
    return result;
}

// Calls back into fromJson, so nesting goes as deep as the document does. A sub-question that
// fails is dropped without a trace: no ProcessguideReading is passed down here to count it.
std::vector<ProcessguideQuestion> subQuestions(const QJsonArray &objects)
{
    std::vector<ProcessguideQuestion> result;
    for (const QJsonValue &element : objects) {
        if (auto question = ProcessguideQuestion::fromJson(element.toObject()))
            result.push_back(std::move(*question));
    }
    return result;
}

} // namespace

std::optional<ProcessguideQuestion> ProcessguideQuestion::fromJson(const QJsonObject &json)
{
    ProcessguideQuestion question;
    const auto code = guidejson::text(json, key(Key::code));
    if (!code)
        return std::nullopt;
    const auto controlType = fromRawValue<ProcessguideQuestionControlType>(guidejson::text(json, key(Key::controlType)).value_or(QString()));
    // A control type outside the table drops the whole question; it does not fall back to the
    // RadioButton default of the struct.
    if (!controlType)
        return std::nullopt;
    const auto dataType = fromRawValue<DataType>(guidejson::text(json, key(Key::dataType)).value_or(QString()));
    if (!dataType)
        return std::nullopt;
    const auto helpText = guidejson::text(json, key(Key::helpText));
    const auto required = guidejson::boolean(json, key(Key::required));
    const auto visible = guidejson::boolean(json, key(Key::visible));
    const auto sequence = guidejson::integer(json, key(Key::sequence));
    const auto label = guidejson::text(json, key(Key::label));
    const auto multiSelect = guidejson::boolean(json, key(Key::multiSelect));
    // Each test asks whether a value was read, not what it is: required = false or sequence = 0
    // passes.
    if (!helpText || !required || !visible || !sequence || !label || !multiSelect)
        return std::nullopt;
    question.code = *code;
    question.controlType = *controlType;
    question.dataType = *dataType;
    question.helpText = *helpText;
    question.required = *required;
    question.visible = *visible;
    question.sequence = *sequence;
    question.label = *label;
    question.multiSelect = *multiSelect;
    if (const auto objects = guidejson::objects(json, key(Key::alternatives)))
        question.alternatives = orderedAlternatives(*objects);
    if (const auto objects = guidejson::objects(json, key(Key::validators)))
        question.validators = readValidators(*objects, *dataType);
    if (const auto objects = guidejson::objects(json, key(Key::questions)))
        question.questions = subQuestions(*objects);
    return question;
}

// Sorts a copy, so the member keeps document order and every call pays for a copy and a sort.
// Sequences 2, 1, 2 come out as the second, the first and then the third question.
std::vector<ProcessguideQuestion> ProcessguideQuestion::questionsBySequence() const
{
    std::vector<ProcessguideQuestion> sorted = questions.value_or(std::vector<ProcessguideQuestion>());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ProcessguideQuestion &a, const ProcessguideQuestion &b) { return a.sequence < b.sequence; });
    return sorted;
}

} // namespace ck
