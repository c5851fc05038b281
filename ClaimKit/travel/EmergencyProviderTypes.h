#pragma once

#include "ClaimKit/travel/TravelChatRequests.h"

#include <QJsonArray>

#include <memory>
#include <optional>

namespace ck {

// The kinds of emergency provider the back end lists, fetched once each time the travel intro asks
// for them ("q4"): the check before the question is shown fetches the list and keeps it, and the
// question's answers are made from what it kept, so the customer's phone asks once, not twice. The
// intro's content-provider store holds one (made with std::make_shared); main thread only.
class EmergencyProviderTypes : public std::enable_shared_from_this<EmergencyProviderTypes> {
public:
    // Fetches the list; an answer without error is kept for take().
    void fetch(TravelChatRequests::RecordsCompletion completion);
    // The list the last fetch kept, once; none when there is none to take.
    std::optional<QJsonArray> take();

private:
    std::optional<QJsonArray> m_kept;
};

} // namespace ck
