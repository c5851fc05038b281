/*
 * Collects the risk, date, picker choices and damage area of one claim and copies them into the
 * report when that is created. From then on, new dates and choices go to both the reporter and the
 * report. A claim runs from prepareForCreatingReport through the choices to
 * generateReportFromIncidentPickerChoices, then to the process-guide answers and the submission.
 */
#include "ClaimKit/chat/IncidentReporter.h"

#include "ClaimKit/core/Logger.h"

#include <platform/core/FatalError.h>

namespace ck {

IncidentReporter &IncidentReporter::currentReporter()
{
    static IncidentReporter reporter; // one-time creation, safe on concurrent first use
    return reporter;
}

IncidentReporter::IncidentReporter() : m_incidentDate(QDateTime::currentDateTime())
{
}

void IncidentReporter::discardCurrentReport()
{
    m_preparedRisc.reset();
    // Drops only this reference; a submission waiting for its answer holds its own and can finish.
    m_currentReport.reset();
    m_incidentPickerChoices.clear();
}

void IncidentReporter::prepareForCreatingReport(std::shared_ptr<Risc> risc)
{
    discardCurrentReport();
    m_occDamagedCarArea.reset();
    m_occDamagedCarImage.reset();
    m_occDamagedCarResponse.reset();
    m_occDamageReportImage.reset();
    // Set last, because discardCurrentReport clears the prepared risk.
    m_preparedRisc = std::move(risc);
}

void IncidentReporter::registerIncidentDate(const QDateTime &date)
{
    m_incidentDate = date;
    // The report has its own copy of the date, so a later change must reach it too.
    if (m_currentReport)
        m_currentReport->incidentDate = date;
}

void IncidentReporter::registerIncidentPickerChoice(const IncidentPickerChoice &choice)
{
    m_incidentPickerChoices.push_back(choice);
    if (m_currentReport)
        m_currentReport->appendIncidentPickerChoice(choice);
}

std::optional<IncidentReporterError> IncidentReporter::generateReportFromIncidentPickerChoices()
{
    for (const auto &choice : m_incidentPickerChoices) {
        if (const auto *top = choice.asTopLevel()) {
            createReportWithPreparedRisc(incidentReportForPickerCode(top->code, m_preparedRisc.get()));
            return std::nullopt;
        }
    }
    return IncidentReporterError{};
}

void IncidentReporter::createReportWithPreparedRisc(IncidentReport kind)
{
    m_currentReport = createReport(kind);
    // The whole list goes in, not just the choice that decided the kind, since the request also
    // needs the sub-level one.
    m_currentReport->incidentPickerChoices = m_incidentPickerChoices;
    m_currentReport->risc = m_preparedRisc;
    m_currentReport->incidentDate = m_incidentDate;
    CK_LOG_DEBUG(QStringLiteral("Report created: ") + m_currentReport->description());
    // The area can be registered before the report exists. A kind that keeps no area returns null
    // here, and the area then stays in the reporter only.
    if (auto *areable = m_currentReport->damageAreaSelection(); areable && m_occDamagedCarArea) {
        areable->storeDamagedArea(*m_occDamagedCarArea);
        CK_LOG_DEBUG(QStringLiteral("OCC Damage Car Area added: ") + m_occDamagedCarArea->description());
    }
}

void IncidentReporter::storeProcessguideChoiceForCurrentReport(const ProccessguideChoice &choice)
{
    // Without a report the answer is dropped, not kept for a later one.
    if (m_currentReport)
        m_currentReport->storeProccessguideAnswer(choice);
}

void IncidentReporter::reportIncidentForCurrentReport(IncidentReportType::SubmissionCompletion completion)
{
    if (!m_currentReport)
        platform::fatalError(QStringLiteral("No Report Type for Incidident Reporter to work with"));
    m_currentReport->createIncident(*this, std::move(completion));
}

} // namespace ck
