#pragma once

#include <functional>

namespace platform {

// The main queue: work posted here runs on the Qt GUI thread, in order, from the event loop.
// Usable from any thread; work posted while no application object exists is dropped with a warning.
class MainQueue {
public:
    static void async(std::function<void()> work);
    // Runs `work` on the main queue after `seconds` (0 or less: on the next turn of the loop).
    static void after(double seconds, std::function<void()> work);
    // True on the thread that runs the main queue (the thread that made the QCoreApplication).
    static bool isCurrent();
};

// Free-function spelling used by timing code: `after(0.5, fn)`.
inline void after(double seconds, std::function<void()> work)
{
    MainQueue::after(seconds, std::move(work));
}

enum class QueuePriority { UserInteractive, UserInitiated, Default, Utility, Background };

// Global concurrent queues on the process's thread pool.
class GlobalQueue {
public:
    static void async(QueuePriority priority, std::function<void()> work);
};

} // namespace platform
