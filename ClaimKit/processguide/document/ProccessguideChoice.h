#pragma once

#include "ClaimKit/model/ValueRecords.h"
#include "ClaimKit/processguide/document/ProcessguideQuestionControlType.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ck {

// One stored process-guide answer. A report keeps every one in the order given (answering a
// question again adds another) and sends them as the "answers" of the created incident.
struct ProccessguideChoice {
    DataType dataType = DataType::String;
    QString questionCode;
    QStringList answerValues;
    ProcessguideQuestionControlType controlType = ProcessguideQuestionControlType::RadioButton;
    std::optional<qint64> sequence; // the grid row the answer belongs to

    // {"dataType", "questionCode", "controlType", "values"} and "sequence" only when set.
    QJsonObject toJSON() const;
    QString description() const;
    friend bool operator==(const ProccessguideChoice &, const ProccessguideChoice &) = default;
};

} // namespace ck
