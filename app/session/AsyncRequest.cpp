/*
 * Both send overloads end in one closure on a global queue, which creates and resumes the data
 * task; the connectivity query goes straight to the platform.
 */
#include "app/session/AsyncRequest.h"

#include <platform/net/Reachability.h>

namespace svk {

void AsyncRequest::send(const platform::UrlRequest &request, platform::DataTaskCompletion completionHandler)
{
    send(request, platform::QueuePriority::Default, std::move(completionHandler));
}

void AsyncRequest::send(const platform::UrlRequest &request, platform::QueuePriority priority,
                        platform::DataTaskCompletion completionHandler)
{
    // The request is captured by copy, as the caller's reference may be gone when the closure
    // runs.
    platform::GlobalQueue::async(priority, [request, completionHandler = std::move(completionHandler)]() {
        platform::UrlSession::shared()->dataTask(request, completionHandler)->resume();
    });
}

bool NetworkManager::isConnected()
{
    return platform::Reachability::isConnected();
}

} // namespace svk
