/*
 * Holds what the report kinds share: collecting picker choices and process-guide answers, and
 * composing the create-incident request from them. Choices of both levels sit in one list, and two
 * look-ups pick out the first of each level. The request is composed only when both levels, the
 * risk and the incident date are present; otherwise the caller gets an empty optional.
 */
#include "ClaimKit/chat/IncidentReportType.h"

#include "ClaimKit/chat/RiscReading.h"
#include "ClaimKit/core/Logger.h"

namespace ck {

QString IncidentReportType::description() const
{
    QStringList choices;
    for (const auto &choice : incidentPickerChoices)
        choices << choice.description();
    // The first arg call fills %1 to %4 in one pass; the count needs a second call because it is a
    // number, not a string.
    return QStringLiteral("%1(productCode: %2, incidentDate: %3, incidentPickerChoices: [%4], processGuideChoices: %5)")
        .arg(typeName(), m_productCode,
             incidentDate ? incidentDate->toString(Qt::ISODate) : QStringLiteral("nil"),
             choices.join(QStringLiteral(", ")))
        .arg(processGuideChoices.size());
}

void IncidentReportType::appendIncidentPickerChoice(const IncidentPickerChoice &choice)
{
    incidentPickerChoices.push_back(choice);
}

std::optional<QString> IncidentReportType::topLevelIncidentPickerCode() const
{
    // The first top-level choice wins, wherever sub-level choices stand in the list; later
    // top-level ones are ignored.
    for (const auto &choice : incidentPickerChoices) {
        if (const auto *top = choice.asTopLevel())
            return top->code;
    }
    CK_LOG_DEBUG(QStringLiteral("No TopLevel incident picker choice to work with"));
    return std::nullopt;
}

std::optional<SubLevelIncidentPickerData> IncidentReportType::subLevelIncidentPickerData() const
{
    for (const auto &choice : incidentPickerChoices) {
        if (const auto *sub = choice.asSubLevel())
            return SubLevelIncidentPickerData{sub->code, sub->processGuideId, sub->accidentGroup};
    }
    CK_LOG_DEBUG(QStringLiteral("No SubLevel incident picker choice to work with"));
    return std::nullopt;
}

void IncidentReportType::storeProccessguideAnswer(const ProccessguideChoice &choice)
{
    CK_LOG_DEBUG(QStringLiteral("Proccessguide choice stored: ") + choice.description());
    // Answers are appended without looking for an earlier one to the same question, so two answers
    // to one question both go into the request, in the order given.
    processGuideChoices.push_back(choice);
}

std::optional<CreateIncidentRequestPayload>
IncidentReportType::createIncidentRequestPayload(const QJsonObject &additionalPayloadParameters)
{
    const auto top = topLevelIncidentPickerCode();
    // A sub-level choice alone is not enough, so it is not looked up without a top-level one.
    const auto sub = top ? subLevelIncidentPickerData() : std::nullopt;
    if (!top || !sub) {
        CK_LOG_DEBUG(QStringLiteral("No incident picker choices to work with"));
        return std::nullopt;
    }
    // The reporter gives every report its risk and date; a report without them has nothing to send.
    if (!risc || !incidentDate) {
        CK_LOG_ERROR(QStringLiteral("No risc or incident date to compose the incident request from"));
        return std::nullopt;
    }
    CreateIncidentRequestPayload payload;
    payload.productCode = productCode();
    payload.incidentDate = *incidentDate;
    payload.insuranceNumber = riscreading::insuranceNumber(*risc);
    payload.riscNumber = riscreading::riscNumber(*risc);
    payload.topLevelIncidentPickerCode = *top;
    payload.subLevelIncidentPickerCode = sub->code;
    payload.subLevelIncidentPickerProccessguideId = sub->processGuideId;
    payload.subLevelIncidentPickerAccidentGroup = sub->accidentGroup;
    payload.partRef = riscreading::ownerPartyReference(*risc);
    for (const auto &choice : processGuideChoices)
        payload.processguideChoices.push_back(choice.toJSON());
    payload.additionalPayloadParameters = additionalPayloadParameters;
    return payload;
}

} // namespace ck
