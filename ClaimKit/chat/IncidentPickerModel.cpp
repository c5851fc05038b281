/*
 * Reads the back end's JSON list into the two-level picker and answers which entries can be
 * offered. Parsing goes from the list to top-level entries to their sub-level entries, keeping
 * only codes the framework's table knows. Unavailable entries are kept when read and filtered out
 * by the queries, so callers can tell an unreadable list from one with nothing to pick.
 */
#include "ClaimKit/chat/IncidentPickerModel.h"

#include "ClaimKit/core/FrameworkConfig.h"

namespace ck {

namespace {
// Returns copies in their original order; the incidents passed in stay unchanged.
template <typename Incident>
std::vector<Incident> onlyAvailable(const std::vector<Incident> &incidents)
{
    std::vector<Incident> available;
    for (const auto &incident : incidents) {
        if (incident.isAvailable)
            available.push_back(incident);
    }
    return available;
}
} // namespace

std::optional<IPSubLevelIncident> IPSubLevelIncident::fromJson(const QJsonObject &json)
{
    const QJsonValue code = json.value(QLatin1String("kode"));
    const QJsonValue text = json.value(QLatin1String("tekst"));
    const QJsonValue available = json.value(QLatin1String("valgbar"));
    const QJsonValue group = json.value(QLatin1String("ulykkesgruppe"));
    // Types are checked strictly: "valgbar" given as the string "true" rejects the entry, as a
    // missing key does.
    if (!code.isString() || !text.isString() || !available.isBool() || !group.isString())
        return std::nullopt;
    // The one optional key: a missing, null or numeric guide id becomes "" and the entry is kept.
    const QJsonValue guide = json.value(QLatin1String("prosessguideId"));
    return IPSubLevelIncident{code.toString(), text.toString(), available.toBool(), group.toString(),
                              guide.isString() ? guide.toString() : QString()};
}

std::optional<IPTopLevelIncident> IPTopLevelIncident::fromJson(const QJsonObject &json)
{
    const QJsonValue code = json.value(QLatin1String("kode"));
    const QJsonValue text = json.value(QLatin1String("tekst"));
    const QJsonValue available = json.value(QLatin1String("valgbar"));
    const QJsonValue subLevels = json.value(QLatin1String("ulykkestyper"));
    if (!code.isString() || !text.isString() || !available.isBool() || !subLevels.isArray())
        return std::nullopt;
    const QJsonArray elements = subLevels.toArray();
    // An element that is no object rejects the whole top-level entry, whereas an object that fails
    // to parse loses only itself in the loop below. A list of one good object and the number 5
    // thus gives nothing.
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            return std::nullopt;
    }
    // The table is kept in a local because known points into it and is used until the end of the
    // loop.
    const QMap<QString, QStringList> table = FrameworkConfig::incidentCodesByReportType();
    const auto known = table.constFind(code.toString());
    if (known == table.constEnd())
        return std::nullopt;

    IPTopLevelIncident incident{code.toString(), text.toString(), available.toBool(), {}};
    for (const QJsonValue &element : elements) {
        auto sub = IPSubLevelIncident::fromJson(element.toObject());
        // The code must be listed under this very top-level code. If the table has "MV004" but not
        // "MV020" under "AR1000", an "MV020" sent there is dropped.
        if (sub && known->contains(sub->code))
            incident.subLevelIncidents.push_back(std::move(*sub));
    }
    // May have no sub-level entries left; offersSubLevelIncidents is what keeps such an entry from
    // being offered.
    return incident;
}

std::vector<IPSubLevelIncident> IPTopLevelIncident::availableSubLevelIncidents() const
{
    return onlyAvailable(subLevelIncidents);
}

IncidentPicker IncidentPicker::fromJson(const QJsonArray &body)
{
    IncidentPicker picker;
    for (const QJsonValue &element : body) {
        // A bad entry is skipped without failing the rest. The result is empty both for an empty
        // body and for one with no readable entry, so initialize also looks at the body to tell
        // them apart.
        if (!element.isObject())
            continue;
        if (auto incident = IPTopLevelIncident::fromJson(element.toObject()))
            picker.topLevelIncidents.push_back(std::move(*incident));
    }
    return picker;
}

std::vector<IPTopLevelIncident> IncidentPicker::availableTopLevelIncidents() const
{
    return onlyAvailable(topLevelIncidents);
}

std::optional<IPTopLevelIncident> IncidentPicker::availableTopLevelIncident(const QString &code) const
{
    for (const IPTopLevelIncident &incident : topLevelIncidents) {
        // Availability is tested along with the code, so with an unavailable "AR1000" followed by
        // an available one, the second is returned.
        if (incident.isAvailable && incident.code == code)
            return incident;
    }
    return std::nullopt;
}

bool IncidentPicker::offersSubLevelIncidents(const QString &code) const
{
    // Only the first available entry with the code counts; a later duplicate with sub-level
    // entries doesn't make up for an empty first one.
    const auto incident = availableTopLevelIncident(code);
    return incident && !incident->availableSubLevelIncidents().empty();
}

} // namespace ck
