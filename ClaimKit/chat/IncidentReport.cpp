/*
 * Maps a picker code to a report kind, and a kind to a new report through a process-wide map of
 * factories, which must be filled before createReport is called.
 */
#include "ClaimKit/chat/IncidentReport.h"

#include "ClaimKit/chat/RiscReading.h"

#include <platform/core/FatalError.h>

#include <map>

namespace ck {

IncidentReport incidentReportForPickerCode(const QString &code, const Risc *preparedRisc)
{
    // An exact match needs no risk: "AR2000" gives AR2000 even when preparedRisc is null.
    if (auto kind = fromRawValue<IncidentReport>(code))
        return *kind;
    const Risc *risc = preparedRisc;
    if (!risc)
        platform::fatalError(QStringLiteral("IncidentReporter not prepeared with risc"));
    return riscreading::isTravel(*risc) ? IncidentReport::GenericTI : IncidentReport::GenericCI;
}

namespace {
std::map<IncidentReport, ReportFactory> &factories()
{
    static std::map<IncidentReport, ReportFactory> installed;
    return installed;
}
} // namespace

void installReportFactory(IncidentReport kind, ReportFactory factory)
{
    // Installing a kind again replaces its factory.
    factories()[kind] = std::move(factory);
}

IncidentReportPtr createReport(IncidentReport kind)
{
    const auto found = factories().find(kind);
    if (found == factories().end() || !found->second)
        platform::fatalError(QStringLiteral("No report installed for ") + rawValue(kind));
    return found->second();
}

} // namespace ck
