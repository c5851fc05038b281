#pragma once

// Internal to platform/net: the completions of sessions' tasks, counted from the task's start until
// the completion has run on its operation queue (or been dropped with the queue), so that the
// network's end can wait for them: a cancellation may reach a task through a protocol's threads
// (the app's response cache hands its loads' failures to a global queue) after the network's own
// end. A completion for the main queue is counted until it is posted.

#include <memory>

namespace platform::netdetail {

// Held by a task from its start, then by its completion's work; counted out when it goes.
class SessionCompletionInFlight {
public:
    static std::shared_ptr<SessionCompletionInFlight> make();
    ~SessionCompletionInFlight();
    SessionCompletionInFlight(const SessionCompletionInFlight &) = delete;
    SessionCompletionInFlight &operator=(const SessionCompletionInFlight &) = delete;

private:
    SessionCompletionInFlight();
};

// Waits until every completion counted in has gone, at most kSessionCompletionTimeLimit seconds:
// one that waits for the caller's thread could never run, so the wait ends then with a warning.
constexpr double kSessionCompletionTimeLimit = 5.0;
void waitForSessionCompletions();

} // namespace platform::netdetail
