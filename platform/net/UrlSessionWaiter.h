#pragma once

#include <platform/dispatch/Semaphore.h>

#include <functional>
#include <mutex>

namespace platform {

// Where the completion of one session task goes when its caller's thread does nothing but wait for
// it (UrlSession::waitingDataTask): the thread that completes the task (the network thread, or one
// that cancels it) only stores the completion with its outcome here and releases the waiter, and
// wait() runs it on the waiting thread. No delegate queue stands in between, so a request costs
// one thread hand-off less, and the network thread still runs nothing of the caller's.
class UrlSessionWaiter {
public:
    UrlSessionWaiter() = default;
    UrlSessionWaiter(const UrlSessionWaiter &) = delete;
    UrlSessionWaiter &operator=(const UrlSessionWaiter &) = delete;

    // Blocks until the task has completed (answered, failed or cancelled), then runs its completion
    // on the calling thread. Once, after the task was resumed or cancelled: the network's end waits
    // (at most its limit) for a handed completion to have run here, as for one on a queue.
    void wait();

    // The session's side: stores the task's completion, with everything it holds, and releases the
    // waiting thread. Runs nothing of it.
    void hand(std::function<void()> completion);

private:
    Semaphore m_handed;
    std::mutex m_mutex;
    std::function<void()> m_completion; // under m_mutex
};

} // namespace platform
