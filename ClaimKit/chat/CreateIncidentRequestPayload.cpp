/*
 * Builds the JSON body that creates an incident, with product and policyholder at the top and the
 * answers nested below them.
 */
#include "ClaimKit/chat/CreateIncidentRequestPayload.h"

#include "ClaimKit/core/DateFormatter.h"

#include <QJsonArray>

namespace ck {

QJsonObject CreateIncidentRequestPayload::toJSON() const
{
    QJsonObject answers{
        {QStringLiteral("skadedato"), DateFormatter::serverDateFormatter().string(incidentDate)},
        {QStringLiteral("fnr"), insuranceNumber},
        {QStringLiteral("rnr"), riscNumber},
        {QStringLiteral("regnr"), QString()},
        {QStringLiteral("prosessguideId"), subLevelIncidentPickerProccessguideId},
        {QStringLiteral("hendelsekode"), topLevelIncidentPickerCode},
        {QStringLiteral("ulykkeskode"), subLevelIncidentPickerCode},
        {QStringLiteral("ulykkesgruppe"), subLevelIncidentPickerAccidentGroup},
    };
    // Inserting replaces an existing key, so an additional parameter named "rnr" overrides the
    // riscNumber set above.
    for (auto it = additionalPayloadParameters.begin(); it != additionalPayloadParameters.end(); ++it)
        answers.insert(it.key(), it.value());
    // The choices go in last and so win over an additional parameter named "answers"; without
    // choices that parameter stays, or the key is absent.
    if (!processguideChoices.empty()) {
        QJsonArray choices;
        for (const QJsonObject &choice : processguideChoices)
            choices.append(choice);
        answers.insert(QStringLiteral("answers"), choices);
    }
    return QJsonObject{{QStringLiteral("produktkode"), productCode},
                       {QStringLiteral("forsikringstakerPartref"), partRef},
                       {QStringLiteral("besvarelse"), answers}};
}

} // namespace ck
