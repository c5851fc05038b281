#include "platform/net/SessionCompletions.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::netdetail {

namespace {

struct Count {
    std::mutex mutex;
    std::condition_variable changed;
    int inFlight = 0;
};

// Lives for the process: a completion may go after the static destructors have run.
Count &count()
{
    static auto *const shared = new Count;
    return *shared;
}

} // namespace

std::shared_ptr<SessionCompletionInFlight> SessionCompletionInFlight::make()
{
    return std::shared_ptr<SessionCompletionInFlight>(new SessionCompletionInFlight);
}

SessionCompletionInFlight::SessionCompletionInFlight()
{
    std::lock_guard lock(count().mutex);
    ++count().inFlight;
}

SessionCompletionInFlight::~SessionCompletionInFlight()
{
    std::lock_guard lock(count().mutex);
    if (--count().inFlight == 0)
        count().changed.notify_all();
}

void waitForSessionCompletions()
{
    std::unique_lock lock(count().mutex);
    const auto limit = std::chrono::duration<double>(kSessionCompletionTimeLimit);
    if (!count().changed.wait_for(lock, limit, [] { return count().inFlight == 0; }))
        qWarning("network end: %d completion(s) still waiting for their queues after %.0f s",
                 count().inFlight, kSessionCompletionTimeLimit);
}

} // namespace platform::netdetail
