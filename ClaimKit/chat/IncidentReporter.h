#pragma once

#include "ClaimKit/chat/CarDamageArea.h"
#include "ClaimKit/chat/IncidentPickerChoice.h"
#include "ClaimKit/chat/IncidentReport.h"
#include "ClaimKit/chat/IncidentReportType.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ck {

class Risc;

struct IncidentReporterError {
    enum class Case { ErrorCreatingReport };
    Case kind = Case::ErrorCreatingReport;
    QString description() const { return QStringLiteral("Error creating report"); }
    friend bool operator==(const IncidentReporterError &, const IncidentReporterError &) = default;
};

// The collector of the claim being reported: the prepared risk, the incident date, the picker
// choices and, once the picker is answered, the report. Used from the main thread only.
class IncidentReporter {
public:
    // The framework's claim, which its screens start claims on. The engine never reads it here:
    // the chat's stores get the claim when they are made, and the engine code a screen drives is
    // handed it as an argument (the camera steps, the photo upload, the submission, the roadside
    // order).
    static IncidentReporter &currentReporter();

    // A claim of its own (tests, and whoever runs a chat outside the framework's screens). Stores
    // and requests keep a reference: it outlives them.
    IncidentReporter();
    IncidentReporter(const IncidentReporter &) = delete;
    IncidentReporter &operator=(const IncidentReporter &) = delete;

    const std::shared_ptr<Risc> &preparedRisc() const { return m_preparedRisc; }
    const IncidentReportPtr &currentReport() const { return m_currentReport; }
    const std::vector<IncidentPickerChoice> &incidentPickerChoices() const { return m_incidentPickerChoices; }
    const QDateTime &incidentDate() const { return m_incidentDate; }
    const std::optional<CarDamageArea> &occDamagedCarArea() const { return m_occDamagedCarArea; }
    // Local identifiers of the saved one-click-claim photos.
    const std::optional<QString> &occDamagedCarImage() const { return m_occDamagedCarImage; }
    const std::optional<QString> &occDamagedCarResponse() const { return m_occDamagedCarResponse; }
    const std::optional<QString> &occDamageReportImage() const { return m_occDamageReportImage; }

    // Starts a new claim for the risk: drops the report, the choices and the one-click-claim fields
    // (damage area, photo identifiers, image answer), so a second claim never archives the photos
    // of the one before. The incident date stays.
    void prepareForCreatingReport(std::shared_ptr<Risc> risc);
    void registerIncidentDate(const QDateTime &date);
    void registerIncidentPickerChoice(const IncidentPickerChoice &choice);
    // Creates the report of the first top-level choice; without one, fails and creates nothing.
    std::optional<IncidentReporterError> generateReportFromIncidentPickerChoices();
    void createReportWithPreparedRisc(IncidentReport kind);
    void storeProcessguideChoiceForCurrentReport(const ProccessguideChoice &choice);
    void registerOccDamagedCarArea(const CarDamageArea &area) { m_occDamagedCarArea = area; }
    void registerOccDamagedCarResponse(const QString &response) { m_occDamagedCarResponse = response; }
    void registerOccDamagedCarImage(const QString &localIdentifier) { m_occDamagedCarImage = localIdentifier; }
    void registerOccDamageReportImage(const QString &localIdentifier) { m_occDamageReportImage = localIdentifier; }
    // Submits the current report; without one the process ends.
    void reportIncidentForCurrentReport(IncidentReportType::SubmissionCompletion completion);

private:
    void discardCurrentReport();

    std::shared_ptr<Risc> m_preparedRisc;
    IncidentReportPtr m_currentReport;
    std::vector<IncidentPickerChoice> m_incidentPickerChoices;
    QDateTime m_incidentDate;
    std::optional<CarDamageArea> m_occDamagedCarArea;
    std::optional<QString> m_occDamagedCarImage;
    std::optional<QString> m_occDamagedCarResponse;
    std::optional<QString> m_occDamageReportImage;
};

} // namespace ck
