#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

#include <QString>

namespace ck {

class IncidentReporter;

// The first segment of the travel chat: the greeting and the emergency help abroad (the kind of
// help, the nearest service, the list of all, the SMS confirmation). The answers of "q4" are the
// kinds of emergency provider the back end lists, asked for once each time the question is shown
// (the list the check before the question fetched, else a fetch of their own); every other event
// offers its scripted answers sorted by id. Main thread only.
class TIIntroChatEventStore final : public DefaultChatEventStoreType {
public:
    explicit TIIntroChatEventStore(IncidentReporter &claim);

    void actionsFor(const ChatEventPtr &event, ActionsCompletion completion) override;

private:
    void insertEmergencyProviderTypeChatEventActions(const std::vector<ChatEventActionPtr> &made);

    IncidentReporter &m_claim;
};

// Each word (a run between spaces, tabs or line breaks) with its first letter upper case and the
// rest lower case: "sykehus" -> "Sykehus".
QString capitalizedWords(const QString &text);

} // namespace ck
