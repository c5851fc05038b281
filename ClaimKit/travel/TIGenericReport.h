#pragma once

#include "ClaimKit/chat/IncidentReportType.h"
#include "ClaimKit/model/ValueRecords.h"
#include "ClaimKit/travel/TIEmergencyService.h"

#include <QJsonObject>

#include <optional>
#include <vector>

namespace ck {

// The travel report: the common answers, the state of the intro's emergency help (the services
// found near the traveller, the chosen kind and the chosen service) and the extra parameters of
// the create-incident body. The claim calculator, above the chat engine, keeps its results beside
// the report. Main thread only, as every report.
class TIGenericReport final : public IncidentReportType {
public:
    explicit TIGenericReport(QString productCode) : IncidentReportType(std::move(productCode)) {}

    // Stays empty: nothing in the travel flow adds to the create-incident body.
    QJsonObject additionalPayloadParameters;
    // Ordered by distance from the traveller, nearest first; present and empty at the start.
    std::optional<std::vector<TIEmergencyService>> fetchedEmergencyServices = std::vector<TIEmergencyService>();
    std::optional<TIEmergencyService> selectedEmergencyService;
    std::optional<ProviderType> selectedEmergencyServiceType;

    std::optional<CreateIncidentRequestPayload> createIncidentRequestPayload() override
    {
        return IncidentReportType::createIncidentRequestPayload(additionalPayloadParameters);
    }
    // The incident picker makes a new report when it completes; what the emergency help chose
    // earlier in the same chat lives on the report it replaces and is carried over with this.
    void takeOverEmergencyHelp(const TIGenericReport &earlier);
    QString typeName() const override { return QStringLiteral("TIGenericReport"); }
    TIGenericReport *travelReport() override { return this; }
};

// The travel report of `report`, sharing its ownership; null when it is none (or null).
std::shared_ptr<TIGenericReport> travelReportOf(const IncidentReportPtr &report);

} // namespace ck
