#pragma once

#include <platform/dispatch/Dispatch.h>

#include <functional>

namespace ck {

// Runs `work` on the main thread: at once when already there, else posted to the main queue. The
// incident reporter is touched only there.
inline void onMainThread(std::function<void()> work)
{
    if (platform::MainQueue::isCurrent())
        work();
    else
        platform::MainQueue::async(std::move(work));
}

} // namespace ck
