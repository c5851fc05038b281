#pragma once

#include <functional>

namespace platform {

// Work a thread may take up while it blocks in Semaphore::wait(), instead of waking another thread
// for it: the network loop, when nobody drives it and a request of the waiting thread is to start.
// The thread then reads the answer itself and the completion that signals it runs right there.
// One helper at most is installed, for the life of the process.
class WaitHelper {
public:
    virtual ~WaitHelper();

    // Called by a thread about to block until `done()` is true (a semaphore it then holds). Returns
    // when done() has returned true, or at once or later when there is nothing (left) to help with:
    // the thread then blocks as usual.
    virtual void helpWhileWaiting(const std::function<bool()> &done) = 0;
    // Called after every Semaphore::signal(), which may end a helping thread's wait: the helper
    // looks at done() again soon. Cheap when nobody helps.
    virtual void waitMayBeOver() = 0;

    static void install(WaitHelper *helper);
    static WaitHelper *installed();
};

} // namespace platform
