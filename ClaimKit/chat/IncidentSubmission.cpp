/*
 * Submits a report: it checks that the request can be composed, then answers from the stored
 * response, from demo data or from the back end. The network answer arrives in a handler that
 * validates it, stores the response in the report and, for a vehicle, goes on to the archive and
 * the photos. Success tells the caller that the incident exists, not that the archive or the
 * photos went through.
 */
#include "ClaimKit/chat/IncidentPhotoUpload.h"
#include "ClaimKit/chat/IncidentReport.h"
#include "ClaimKit/chat/IncidentReportType.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/core/NetworkManager.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/RequestError.h"

#include <QJsonDocument>

namespace ck {

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString describe(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // A JSON document has an array or object at its top, so a lone value is wrapped and the
    // brackets are cut off again: 42 becomes "[42]", then "42]", then "42".
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// The car-only steps after the incident exists: archive it and send the saved photos.
void archiveAndUploadPhotos(const IncidentReporter &reporter, const IncidentReportType &report,
                            const CreatedIncidentResponse &response, const QJsonObject &body, bool withProcessguide,
                            const IncidentReportType::SubmissionCompletion &completion)
{
    const auto prepared = reporter.preparedRisc();
    // A claim without a vehicle, such as a travel claim, is finished here and counts as a success.
    if (!prepared || !riscreading::isVehicle(*prepared)) {
        completion(true, std::nullopt);
        return;
    }
    const QString insuranceNumber = riscreading::insuranceNumber(*report.risc);
    // No result is taken from the archive and upload calls, so their outcome cannot change what
    // the completion reports.
    NetworkManager::archiveIncident(insuranceNumber, response.claimRunningNumber, body);

    // The damaged car photo decides first: without it the damage report photo is not sent either.
    const auto damagedCar = reporter.occDamagedCarImage();
    if (!damagedCar) {
        // The incident exists: no photo to send is no failure of the submission.
        CK_LOG_DEBUG(QStringLiteral("No image identifier for Damaged Car from IncidentReport - not uploading to EArkiv"));
        completion(true, std::nullopt);
        return;
    }
    IncidentPhotoUpload::archiveDamagedCarImage(reporter, *damagedCar, insuranceNumber, response);
    if (withProcessguide) {
        const auto damageReport = reporter.occDamageReportImage();
        if (!damageReport) {
            CK_LOG_DEBUG(QStringLiteral("No image identifier for Damage Report from IncidentReport - not uploading to EArkiv"));
            completion(true, std::nullopt);
            return;
        }
        IncidentPhotoUpload::archiveDamageReportImage(*damageReport);
    }
    completion(true, std::nullopt);
}

} // namespace

void IncidentReportType::createIncident(IncidentReporter &claim, SubmissionCompletion completion)
{
    const auto subLevel = subLevelIncidentPickerData();
    if (!subLevel) {
        CK_LOG_ERROR(QStringLiteral("No Incident Picker or risc to create incident for"));
        completion(false, std::nullopt);
        return;
    }
    // This is the virtual overload, so each kind can add its own parameters to the request.
    const auto payload = createIncidentRequestPayload();
    if (!payload) {
        CK_LOG_ERROR(QStringLiteral("Unable to compose request paramters for creating incident"));
        completion(false, std::nullopt);
        return;
    }
    const QJsonObject body = payload->toJSON();

    // A report is created at the back end once: asking again (a second showing of the save step,
    // a later step that reports too) answers with the incident that exists.
    if (createdIncidentResponse) {
        CK_LOG_DEBUG(QStringLiteral("Incident already created for %1: %2").arg(typeName(), createdIncidentResponse->description()));
        completion(true, std::nullopt);
        return;
    }

    // Demo mode stores its response as a real submission does, so a second call stops at the check
    // above. Nothing is sent or archived.
    if (isDemoMode()) {
        auto response = CreatedIncidentResponse::fromJson(DemoMockData::mockCreatedIncidentData(payload->insuranceNumber));
        if (!response) {
            CK_LOG_ERROR(QStringLiteral("Unable to read the demo answer for creating incident"));
            completion(false, std::nullopt);
            return;
        }
        createdIncidentResponse = response;
        completion(true, std::nullopt);
        return;
    }

    const auto current = claim.currentReport();
    if (!current) {
        completion(false, std::nullopt);
        return;
    }
    const auto topLevel = current->topLevelIncidentPickerCode();
    if (!topLevel) {
        completion(false, std::nullopt);
        return;
    }
    // AR9100 is the one kind sent without a process guide: code "AR9100" gives false, "AR1000"
    // gives true. A code that names no kind becomes a generic one, also true, and needs the
    // claim's prepared risk.
    const bool withProcessguide = incidentReportForPickerCode(*topLevel, claim.preparedRisc().get()) != IncidentReport::AR9100;

    // Keeps the report alive until the answer comes, even if the reporter has dropped it; this
    // requires that a shared_ptr owns the report. The claim is held by plain pointer and must
    // outlive the request.
    auto self = shared_from_this();
    const IncidentReporter *const reporter = &claim;
    auto handle = [self, reporter, body, withProcessguide, completion](const JSONResult &outcome) {
        if (!outcome.isSuccess()) {
            CK_LOG_ERROR(QStringLiteral("Failed creating incident with error ") + outcome.error()->description());
            completion(false, *outcome.error());
            return;
        }
        if (!outcome.value()->isObject()) {
            const QString text = QStringLiteral("Unexpected json format from create incident response");
            CK_LOG_ERROR(text);
            completion(false, RequestError::modelJSONParsingError(text));
            return;
        }
        const QJsonObject answer = outcome.value()->toObject();
        // Tested before parsing, so a refusal reaches the caller with its own text. An absent or
        // non-string value goes on to the parse.
        const QJsonValue refusal = answer.value(QLatin1String("feilmelding"));
        if (refusal.isString()) {
            completion(false, RequestError::modelJSONParsingError(
                                  QStringLiteral("Failed to construct CreatedIncidentResponse because of: ") + describe(refusal)));
            return;
        }
        const auto response = CreatedIncidentResponse::fromJson(answer);
        if (!response) {
            const QString text = QStringLiteral("Failed to construct CreatedIncidentResponse form json ") + compact(answer);
            CK_LOG_ERROR(text);
            completion(false, RequestError::modelJSONParsingError(text));
            return;
        }
        // Stored before the completion runs, so the caller can read it there and a later call does
        // not create a second incident.
        self->createdIncidentResponse = response;
        CK_LOG_DEBUG(QStringLiteral("Created Incident Response set for %1:/n%2").arg(self->typeName(), response->description()));
        archiveAndUploadPhotos(*reporter, *self, *response, body, withProcessguide, completion);
    };

    // Dereferencing risc relies on the payload check above: the shared composition yields nothing
    // without a risk.
    const QString insuranceNumber = riscreading::insuranceNumber(*risc);
    const QString riscNumber = riscreading::riscNumber(*risc);
    if (withProcessguide) {
        CK_LOG_DEBUG(QStringLiteral("Will report incident with payload: ") + compact(body));
        // Only this route uses the process guide id of the sub-level choice.
        NetworkManager::createIncident(insuranceNumber, riscNumber, productCode(), subLevel->processGuideId, body, handle);
    } else {
        NetworkManager::createIncidentWithoutProcessguide(insuranceNumber, riscNumber, productCode(), body, handle);
    }
}

} // namespace ck
