#pragma once

#include "chat/IncidentReportType.h"

#include <QString>

#include <optional>

namespace ck {

// The report kinds, and the report object of each.
enum class IncidentReport { AR1000, AR2000, AR9000, AR9100, GenericTI, GenericCI };

QString rawValue(IncidentReport kind);
std::optional<IncidentReport> incidentReportFromRawValue(const QString &raw);
// The kind for a top-level picker code: an exact match, else the generic kind of the prepared
// risk's category. Without a prepared risk the process ends.
IncidentReport incidentReportForPickerCode(const QString &code);
// A new, empty report of the kind.
IncidentReportPtr createReport(IncidentReport kind);

} // namespace ck
