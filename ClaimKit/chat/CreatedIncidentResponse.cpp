#include "ClaimKit/chat/CreatedIncidentResponse.h"

#include <QJsonValue>

namespace ck {

std::optional<CreatedIncidentResponse> CreatedIncidentResponse::fromJson(const QJsonObject &json)
{
    const QJsonValue insurance = json.value(QLatin1String("forsikringsnr"));
    const QJsonValue running = json.value(QLatin1String("skadelopenr"));
    const QJsonValue claim = json.value(QLatin1String("skadenr"));
    // Each a string (any other value reads as an empty one) with more than blanks in it: the
    // numbers name the claim in the addresses of the archive, the photos and the orders that
    // follow, and an empty or blank one would send those to an address without the claim. A
    // number that passes is kept as sent.
    const auto blank = [](const QJsonValue &number) { return number.toString().trimmed().isEmpty(); };
    if (blank(insurance) || blank(running) || blank(claim))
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
