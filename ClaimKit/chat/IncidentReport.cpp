#include "ClaimKit/chat/IncidentReport.h"

#include "ClaimKit/chat/ReportKinds.h"
#include "ClaimKit/chat/RiscReading.h"

#include <platform/core/FatalError.h>


namespace ck {

IncidentReport incidentReportForPickerCode(const QString &code, const Risc *preparedRisc)
{
    if (auto kind = fromRawValue<IncidentReport>(code))
        return *kind;
    const Risc *risc = preparedRisc;
    if (!risc)
        platform::fatalError(QStringLiteral("IncidentReporter not prepeared with risc"));
    return riscreading::isTravel(*risc) ? IncidentReport::GenericTI : IncidentReport::GenericCI;
}

IncidentReportPtr createReport(IncidentReport kind)
{
    const QString car = QStringLiteral("mv");
    switch (kind) {
    case IncidentReport::AR1000:
        return std::make_shared<AR1000Report>(car);
    case IncidentReport::AR2000:
        return std::make_shared<AR2000Report>(car);
    case IncidentReport::AR9000:
        return std::make_shared<AR9000Report>(car);
    case IncidentReport::AR9100:
        return std::make_shared<AR9100Report>(car);
    case IncidentReport::GenericTI:
        return std::make_shared<TIGenericReport>(QStringLiteral("re"));
    case IncidentReport::GenericCI:
        return std::make_shared<CIGenericReport>(car);
    }
    return nullptr;
}

} // namespace ck
