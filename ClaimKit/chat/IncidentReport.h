#pragma once

#include "ClaimKit/chat/IncidentReportType.h"
#include "ClaimKit/model/RawValueEnum.h"

#include <QString>

#include <functional>
#include <optional>

namespace ck {

// The report kinds, and the report object of each.
enum class IncidentReport { AR1000, AR2000, AR9000, AR9100, GenericTI, GenericCI };

template <>
struct RawValues<IncidentReport> {
    using R = IncidentReport;
    static constexpr std::array<std::pair<R, const char *>, 6> table{{
        {R::AR1000, "AR1000"}, {R::AR2000, "AR2000"}, {R::AR9000, "AR9000"},
        {R::AR9100, "AR9100"}, {R::GenericTI, "GenericTI"}, {R::GenericCI, "GenericCI"},
    }};
};

// The kind for a top-level picker code: an exact match, else the generic kind of the category of
// the claim's prepared risk. Without a prepared risk the process ends.
IncidentReport incidentReportForPickerCode(const QString &code, const Risc *preparedRisc);
// A new, empty report of the kind, made by the factory its flow installed; without one the
// process ends.
IncidentReportPtr createReport(IncidentReport kind);
// The reports of each kind are the flows' (ClaimKit/car, ClaimKit/travel): a flow installs the
// factory of each of its kinds when it is installed (installCarFlow, installTravelFlow). Main
// thread, before the first report is made.
using ReportFactory = std::function<IncidentReportPtr()>;
void installReportFactory(IncidentReport kind, ReportFactory factory);

} // namespace ck
