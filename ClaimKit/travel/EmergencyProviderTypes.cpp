/*
 * Keeps the result of one fetch until it is taken.
 */
#include "ClaimKit/travel/EmergencyProviderTypes.h"

#include "ClaimKit/travel/TravelChatRequests.h"

#include <utility>

namespace ck {

void EmergencyProviderTypes::fetch(TravelChatRequests::RecordsCompletion completion)
{
    // Dropping the old list first means that a pending or failed fetch leaves nothing to take.
    m_kept.reset();
    // The weak pointer lets the holder go away during the request; completion still runs.
    std::weak_ptr<EmergencyProviderTypes> holder = weak_from_this();
    TravelChatRequests::fetchEmergencyProviderTypes([holder, completion](const QJsonArray &elements, const std::optional<RequestError> &error) {
        // The list is stored before completion runs, so completion can already call take().
        if (auto kept = holder.lock(); kept && !error)
            kept->m_kept = elements;
        completion(elements, error);
    });
}

std::optional<QJsonArray> EmergencyProviderTypes::take()
{
    // The exchange empties m_kept, so a second call returns none.
    return std::exchange(m_kept, std::nullopt);
}

} // namespace ck
