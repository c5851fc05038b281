/*
 * Hands choices to the current report one at a time; a picked date or time is first turned into a
 * choice with a single text. The report is looked for before the first choice is stored, and the
 * caller gets false or an error to pass on when there is none.
 */
#include "ClaimKit/processguide/step/ProcessguideAnswers.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/document/DateAnswerText.h"
#include "ClaimKit/processguide/step/ProcessguideAnswerError.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

namespace ck {

QString ProcessguideAnswers::noReportReason()
{
    return QStringLiteral("No IncidentReporter.currentReporter.currentReport to work with");
}

bool ProcessguideAnswers::storeForCurrentReport(IncidentReporter &claim, const std::vector<ProccessguideChoice> &choices)
{
    if (!claim.currentReport())
        return false;
    for (const ProccessguideChoice &choice : choices)
        claim.storeProcessguideChoiceForCurrentReport(choice);
    // Also reached with an empty list: nothing is stored and the result is still true.
    return true;
}

OptionalError ProcessguideAnswers::storeDateAnswer(IncidentReporter &claim, const ChatEventType &modalEvent,
                                                   const QDateTime &picked)
{
    const auto *event = dynamic_cast<const ProcessguideChatEvent *>(&modalEvent);
    if (!event)
        return ProcessguideAnswerError{QStringLiteral("Event %1 was not of expected type ProcessguideChatEvent").arg(modalEvent.id)};
    // The picker's mode decides what was picked: a date picker's time of day is whatever the
    // picker started with, never the customer's choice, so its answer is the day alone.
    DataType picks = event->dataType;
    // The id outranks the data type: a DateTime question whose id contains "show-event-picker" is
    // answered with the day alone.
    if (modalEvent.id.contains(QLatin1String("show-event-picker")))
        picks = DataType::Date;
    else if (modalEvent.id.contains(QLatin1String("show-time-picker")))
        picks = DataType::Time;
    // The choice carries the question's own data type; picks shapes only the text. The control
    // type is TextBox whatever the event says.
    const ProccessguideChoice choice{event->dataType, event->questionCode, {DateAnswerText::value(picks, picked)},
                                     ProcessguideQuestionControlType::TextBox, std::nullopt};
    if (!storeForCurrentReport(claim, {choice}))
        return ProcessguideAnswerError{noReportReason()};
    return std::nullopt;
}

} // namespace ck
