#pragma once

// Internal to platform/net: the completions that sessions hand to operation queues, counted until
// they have run (or been dropped with their queue), so that the network's end can wait for them.

#include <memory>

namespace platform::netdetail {

// Held by a completion's work from the moment it is handed to its queue; counted out when it goes.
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
