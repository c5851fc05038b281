#pragma once

#include <functional>
#include <memory>
#include <utility>

class QObject;

namespace ck {

// The time base of the kit's animations and of the chat's typing and pacing delays. The installed
// clock is the main queue's (platform::after and a monotonic timer); a test installs a clock it
// advances by hand, so animations and pauses run without real waits. Main thread only.
class UiClock {
public:
    virtual ~UiClock() = default;

    // Seconds on a monotonic scale.
    virtual double now() const = 0;
    // Runs `work` on the main thread `seconds` from now. A delay that is not finite never comes.
    virtual void after(double seconds, std::function<void()> work) = 0;
    // The same for work that touches `context`: dropped, never run, when the context has gone by
    // then (a null context counts as gone).
    void after(double seconds, const QObject *context, std::function<void()> work)
    {
        afterWhileAlive(seconds, context, std::move(work));
    }

    static UiClock &current();
    // Installs `clock` for the whole process; nullptr brings back the main queue's clock.
    static void install(std::shared_ptr<UiClock> clock);

protected:
    // Times work that names a context. By default it is plain work that checks the context when
    // its time comes; a clock that can time work against the context itself overrides this.
    virtual void afterWhileAlive(double seconds, const QObject *context, std::function<void()> work);
};

} // namespace ck
