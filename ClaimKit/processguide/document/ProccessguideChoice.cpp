#include "ClaimKit/processguide/document/ProccessguideChoice.h"

#include <QJsonArray>

namespace ck {

QJsonObject ProccessguideChoice::toJSON() const
{
    QJsonObject json{{QStringLiteral("dataType"), rawValue(dataType)},
                     {QStringLiteral("questionCode"), questionCode},
                     {QStringLiteral("controlType"), rawValue(controlType)},
                     {QStringLiteral("values"), QJsonArray::fromStringList(answerValues)}};
    if (sequence)
        json.insert(QStringLiteral("sequence"), *sequence);
    return json;
}

// The values stay out: answers may hold an identity number or an account number, and this text
// goes to the log.
QString ProccessguideChoice::description() const
{
    return QStringLiteral("ProccessguideChoice(questionCode: %1, dataType: %2, controlType: %3, values: %4%5)")
        .arg(questionCode, rawValue(dataType), rawValue(controlType), QString::number(answerValues.size()),
             sequence ? QStringLiteral(", sequence: %1").arg(*sequence) : QString());
}

} // namespace ck
