/*
 * Keeps one process-wide clock, made on first use, and times delayed work on it. Unless another
 * clock is installed, time counts from that clock's creation and delays go to the platform's
 * dispatch. Work tied to a context passes through a virtual hook, so a clock that implements only
 * plain delays still drops work whose context has died.
 */
#include "ClaimKit/ui/kit/UiClock.h"

#include "platform/dispatch/Dispatch.h"

#include <QElapsedTimer>
#include <QPointer>

#include <cmath>

namespace ck {

namespace {

class MainQueueClock final : public UiClock {
public:
    MainQueueClock() { m_timer.start(); }
    double now() const override { return double(m_timer.nsecsElapsed()) / 1e9; }
    void after(double seconds, std::function<void()> work) override
    {
        if (!std::isfinite(seconds))
            return;
        platform::after(seconds, std::move(work));
    }

protected:
    void afterWhileAlive(double seconds, const QObject *context, std::function<void()> work) override
    {
        if (!std::isfinite(seconds))
            return;
        // The timer runs against the context, whose death cancels it.
        platform::after(seconds, context, std::move(work));
    }

private:
    QElapsedTimer m_timer;
};

std::shared_ptr<UiClock> &installedClock()
{
    static std::shared_ptr<UiClock> clock = std::make_shared<MainQueueClock>();
    return clock;
}

} // namespace

void UiClock::afterWhileAlive(double seconds, const QObject *context, std::function<void()> work)
{
    if (!context)
        return;
    // The guarded pointer turns null when the context is destroyed, so a death during the wait is
    // seen when the time comes.
    after(seconds, [context = QPointer<const QObject>(context), work = std::move(work)] {
        if (context)
            work();
    });
}

UiClock &UiClock::current()
{
    return *installedClock();
}

void UiClock::install(std::shared_ptr<UiClock> clock)
{
    installedClock() = clock ? std::move(clock) : std::make_shared<MainQueueClock>();
}

} // namespace ck
