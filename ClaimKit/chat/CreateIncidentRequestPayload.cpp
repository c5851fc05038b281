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
    for (auto it = additionalPayloadParameters.begin(); it != additionalPayloadParameters.end(); ++it)
        answers.insert(it.key(), it.value());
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

std::optional<CreatedIncidentResponse> CreatedIncidentResponse::fromJson(const QJsonObject &json)
{
    const QJsonValue insurance = json.value(QLatin1String("forsikringsnr"));
    const QJsonValue running = json.value(QLatin1String("skadelopenr"));
    const QJsonValue claim = json.value(QLatin1String("skadenr"));
    // Each a string (any other value reads as an empty one) and none empty: the numbers name the
    // claim in the addresses of the archive, the photos and the orders that follow, and an empty
    // one would send those to an address without the claim.
    if (insurance.toString().isEmpty() || running.toString().isEmpty() || claim.toString().isEmpty())
        return std::nullopt;
    CreatedIncidentResponse response{insurance.toString(), running.toString(), std::nullopt, claim.toString()};
    const QJsonValue deductible = json.value(QLatin1String("egenandel"));
    if (deductible.isString())
        response.deductibleCost = deductible.toString();
    return response;
}

QString CreatedIncidentResponse::description() const
{
    return QStringLiteral("CreatedIncidentResponse(insuranceNumber: %1, claimRunningNumber: %2, deductibleCost: %3, "
                          "claimNumber: %4)")
        .arg(insuranceNumber, claimRunningNumber, deductibleCost.value_or(QStringLiteral("nil")), claimNumber);
}

} // namespace ck
