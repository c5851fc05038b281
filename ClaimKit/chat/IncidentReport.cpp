#include "chat/IncidentReport.h"

#include "chat/IncidentReporter.h"
#include "chat/ReportKinds.h"
#include "chat/RiscReading.h"

#include <core/FatalError.h>

#include <array>

namespace ck {

namespace {
constexpr std::array<const char *, 6> rawValues = {"AR1000", "AR2000", "AR9000", "AR9100", "GenericTI", "GenericCI"};
}

QString rawValue(IncidentReport kind)
{
    return QString::fromLatin1(rawValues[static_cast<std::size_t>(kind)]);
}

std::optional<IncidentReport> incidentReportFromRawValue(const QString &raw)
{
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (raw == QLatin1String(rawValues[i]))
            return static_cast<IncidentReport>(i);
    }
    return std::nullopt;
}

IncidentReport incidentReportForPickerCode(const QString &code)
{
    if (auto kind = incidentReportFromRawValue(code))
        return *kind;
    const auto risc = IncidentReporter::currentReporter().preparedRisc();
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
