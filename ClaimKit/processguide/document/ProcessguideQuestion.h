#pragma once

#include "ClaimKit/model/RawValueEnum.h"
#include "ClaimKit/model/ValueRecords.h"
#include "ClaimKit/processguide/document/ProcessguideAnswer.h"
#include "ClaimKit/processguide/document/ProcessguideQuestionControlType.h"
#include "ClaimKit/processguide/document/ProcessguideValidator.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace ck {

// One question of a guide. The sub-questions of a grid question are the columns of each row.
// An optional list is absent when its key is missing or of another type, and present but empty
// when the document gives an empty array or every element fails.
struct ProcessguideQuestion {
    enum class JSONKey { code, controlType, dataType, helpText, required, visible, sequence, label, multiSelect,
                         alternatives, validators, questions };

    QString code;
    ProcessguideQuestionControlType controlType = ProcessguideQuestionControlType::RadioButton;
    DataType dataType = DataType::String;
    QString helpText;
    bool required = false;
    bool visible = true;
    qint64 sequence = 0;
    QString label;
    bool multiSelect = false;
    std::optional<std::vector<ProcessguideAnswer>> alternatives;
    std::optional<std::vector<ProcessguideValidator>> validators;
    std::optional<std::vector<ProcessguideQuestion>> questions;

    // Nothing when a required key is missing, of another type, or names no control or data type.
    // Alternatives come in sequence order, favourites first; validators and sub-questions keep
    // document order.
    static std::optional<ProcessguideQuestion> fromJson(const QJsonObject &json);
    // The sub-questions by ascending sequence (equal sequences keep their order); none when absent.
    std::vector<ProcessguideQuestion> questionsBySequence() const;
};

template <>
struct RawValues<ProcessguideQuestion::JSONKey> {
    using K = ProcessguideQuestion::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 12> table{{
        {K::code, "code"}, {K::controlType, "controlType"}, {K::dataType, "dataType"}, {K::helpText, "helpText"},
        {K::required, "required"}, {K::visible, "visible"}, {K::sequence, "sequence"}, {K::label, "label"},
        {K::multiSelect, "multiSelect"}, {K::alternatives, "alternatives"}, {K::validators, "validators"},
        {K::questions, "questions"},
    }};
};

} // namespace ck
