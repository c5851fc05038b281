#pragma once

#include "ClaimKit/chat/IncidentPickerCodes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ck {

// One accident type below a top-level incident.
struct IPSubLevelIncident {
    QString code;
    QString text;
    bool isAvailable = false;
    QString accidentGroup;
    QString prosessguideId; // "" when the back end gives none

    // Nothing when "kode", "tekst", "valgbar" or "ulykkesgruppe" is missing or mistyped.
    static std::optional<IPSubLevelIncident> fromJson(const QJsonObject &json);
};

// One report type the customer may pick, with its accident types.
struct IPTopLevelIncident {
    QString code;
    QString text;
    bool isAvailable = false;
    std::vector<IPSubLevelIncident> subLevelIncidents;

    // Nothing when a required key is missing or mistyped, or the code is not in the framework's
    // incident-code table; sub-level entries that fail or that the table does not list are dropped.
    static std::optional<IPTopLevelIncident> fromJson(const QJsonObject &json);
    std::vector<IPSubLevelIncident> availableSubLevelIncidents() const;
};

// The back end's two-level catalogue of incidents for one risk and date.
struct IncidentPicker {
    using CITopLevelIncidentType = incidentcodes::CITopLevelIncidentType;
    using CIAR1000SubLevelIncidentType = incidentcodes::CIAR1000SubLevelIncidentType;
    using CIAR2000SubLevelIncidentType = incidentcodes::CIAR2000SubLevelIncidentType;
    using CIAR9000SubLevelIncidentType = incidentcodes::CIAR9000SubLevelIncidentType;
    using CIAR9100SubLevelIncidentType = incidentcodes::CIAR9100SubLevelIncidentType;

    std::vector<IPTopLevelIncident> topLevelIncidents;

    static IncidentPicker fromJson(const QJsonArray &body);
    std::vector<IPTopLevelIncident> availableTopLevelIncidents() const;
    // The entry whose sub-level entries are offered once `code` is chosen: the first available
    // top-level entry with that code; nothing when no available entry has it.
    std::optional<IPTopLevelIncident> availableTopLevelIncident(const QString &code) const;
    // Whether choosing `code` leads to at least one sub-level entry the customer can pick.
    bool offersSubLevelIncidents(const QString &code) const;
};

} // namespace ck
