#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/processguide/document/ProccessguideChoice.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace ck {

class IncidentReporter;

// Where answers go: the current report of the claim under way. An answer with no report to
// take it is a failure the caller reports, never a silent success. Main thread only.
class ProcessguideAnswers {
public:
    static QString noReportReason();
    // Appends the choices to the current report, in order; false, storing nothing, without one.
    static bool storeForCurrentReport(IncidentReporter &claim, const std::vector<ProccessguideChoice> &choices);
    // The answer of the date or time picker that a process-guide modal event opened: a date
    // picker's event ("...-show-event-picker") answers "yyyy-MM-dd", a time picker's
    // ("...-show-time-picker") "HH:mm"; any other id the value its question's data type asks for
    // (Date the day, Time the time, DateTime both).
    // An error when the event is no process-guide event or there is no current report.
    static OptionalError storeDateAnswer(IncidentReporter &claim, const ChatEventType &modalEvent, const QDateTime &picked);
};

} // namespace ck
