/*
 * Passes a completion between threads: hand() stores it before signalling, so wait() finds it once
 * woken.
 */
#include "platform/net/UrlSessionWaiter.h"

namespace platform {

void UrlSessionWaiter::hand(std::function<void()> completion)
{
    {
        std::lock_guard lock(m_mutex);
        m_completion = std::move(completion);
    }
    m_handed.signal();
}

void UrlSessionWaiter::wait()
{
    m_handed.wait();
    std::function<void()> completion;
    {
        std::lock_guard lock(m_mutex);
        // Emptying the member lets the completion run without the lock and be released on return.
        completion.swap(m_completion);
    }
    if (completion)
        completion();
}

} // namespace platform
