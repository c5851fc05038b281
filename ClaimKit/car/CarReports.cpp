/*
 * Works out what the car reports derive from their fields: a workshop's map position, the default
 * rental class and the incident payload.
 */
#include "ClaimKit/car/CarReports.h"

#include "ClaimKit/chat/RiscReading.h"

namespace ck {

CarReport *carReportOf(IncidentReportType *report)
{
    return report ? report->carReport() : nullptr;
}

std::optional<CICoordinate> CIPSVWorkshop::coordinate() const
{
    if (manuallyAssignedCoordinate)
        return manuallyAssignedCoordinate;
    if (latitude && longitude)
        return CICoordinate{*latitude, *longitude};
    return std::nullopt;
}

std::optional<CIPSVRentalClass> CIPSVRentalInfo::defaultRentalClass() const
{
    const QString wanted = carPlussCoverage ? QStringLiteral("P") : QStringLiteral("B");
    // The order of the list decides between classes of the same type. There is no fallback: with
    // cover and only "B" on offer, the result is empty.
    for (const auto &rentalClass : availableRentalClasses) {
        if (rentalClass.type == wanted)
            return rentalClass;
    }
    return std::nullopt;
}

std::optional<CreateIncidentRequestPayload> CIIncidentReportType::createIncidentRequestPayload()
{
    // The null test must come first, as both risk readers take the dereferenced risk.
    if (!risc || !riscreading::isCarRisc(*risc))
        return std::nullopt;
    return IncidentReportType::createIncidentRequestPayload(
        QJsonObject{{QStringLiteral("regnr"), riscreading::registrationNumber(*risc)}});
}

} // namespace ck
