#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/CreateIncidentRequestPayload.h"
#include "ClaimKit/chat/IncidentPickerChoice.h"
#include "ClaimKit/processguide/document/ProccessguideChoice.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ck {

class CarReport;
class CISelectDamageAreable;
class IncidentReporter;
class Risc;
class SingleInputable;
class TIGenericReport;

struct SubLevelIncidentPickerData {
    QString code;
    QString processGuideId;
    QString accidentGroup;
};

// A claim report: the answers of one claim dialogue. Reports are shared objects; the reporter and
// the flows hold and change the same instance.
class IncidentReportType : public std::enable_shared_from_this<IncidentReportType> {
public:
    using SubmissionCompletion = std::function<void(bool success, OptionalError error)>;

    virtual ~IncidentReportType() = default;

    std::shared_ptr<Risc> risc;
    const QString &productCode() const { return m_productCode; }
    std::optional<QDateTime> incidentDate;
    std::optional<CreatedIncidentResponse> createdIncidentResponse;
    std::vector<ProccessguideChoice> processGuideChoices;
    std::vector<IncidentPickerChoice> incidentPickerChoices;

    // The request body, made by each kind with its own additions.
    virtual std::optional<CreateIncidentRequestPayload> createIncidentRequestPayload() = 0;
    // The kind's name for log lines.
    virtual QString typeName() const = 0;

    // The report as its flow's type, for the flow's steps and screens: a car report
    // (ClaimKit/car/CarReports.h), the travel report (ClaimKit/travel/TIGenericReport.h); null for
    // a report of another flow.
    virtual CarReport *carReport() { return nullptr; }
    virtual TIGenericReport *travelReport() { return nullptr; }
    // The parts that steps below the flows fill in; null for a report without them.
    virtual SingleInputable *singleInput() { return nullptr; }
    virtual CISelectDamageAreable *damageAreaSelection() { return nullptr; }
    QString description() const;

    // Shared operations of every report.
    void appendIncidentPickerChoice(const IncidentPickerChoice &choice);
    std::optional<QString> topLevelIncidentPickerCode() const;
    std::optional<SubLevelIncidentPickerData> subLevelIncidentPickerData() const;
    void storeProccessguideAnswer(const ProccessguideChoice &choice);
    std::optional<CreateIncidentRequestPayload> createIncidentRequestPayload(const QJsonObject &additionalPayloadParameters);
    // Creates the incident at the back end (or from demo data) and stores the answer; for a car,
    // then archives it with the photos of `claim`, the claim it is the report of, which whoever
    // started it keeps until the completion has run.
    void createIncident(IncidentReporter &claim, SubmissionCompletion completion);

protected:
    explicit IncidentReportType(QString productCode) : m_productCode(std::move(productCode)) {}

private:
    QString m_productCode;
};

using IncidentReportPtr = std::shared_ptr<IncidentReportType>;

// A report with only the common fields.
class GenericReport final : public IncidentReportType {
public:
    explicit GenericReport(QString productCode) : IncidentReportType(std::move(productCode)) {}
    std::optional<CreateIncidentRequestPayload> createIncidentRequestPayload() override
    {
        return IncidentReportType::createIncidentRequestPayload(QJsonObject());
    }
    QString typeName() const override { return QStringLiteral("GenericReport"); }
};

} // namespace ck
