/*
 * Holds one answer to a process-guide question and turns it into JSON for the request.
 */
#pragma once

#include "ClaimKit/model/ValueRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ck {

// One stored process-guide answer, as it goes into the create-incident request.
struct ProccessguideChoice {
    DataType dataType = DataType::String;
    QString questionCode;
    QStringList answerValues;
    QString controlType; // raw value of the question's control type
    std::optional<int> sequence;

    QJsonObject toJSON() const
    {
        // The values entry is an array whatever the number of answers: one answer "A" gives ["A"],
        // none gives [].
        QJsonObject json{{QStringLiteral("dataType"), rawValue(dataType)},
                         {QStringLiteral("questionCode"), questionCode},
                         {QStringLiteral("controlType"), controlType},
                         {QStringLiteral("values"), QJsonArray::fromStringList(answerValues)}};
        // Left out rather than sent as null when unset. The test is for presence, so a sequence of
        // 0 is still sent.
        if (sequence)
            json.insert(QStringLiteral("sequence"), *sequence);
        return json;
    }
    QString description() const
    {
        return QStringLiteral("ProccessguideChoice(questionCode: %1, values: [%2])")
            .arg(questionCode, answerValues.join(QStringLiteral(", ")));
    }
};

} // namespace ck
