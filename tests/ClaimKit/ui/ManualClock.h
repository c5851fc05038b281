#pragma once

#include "ClaimKit/ui/kit/UiClock.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>

// A clock that moves only when the test advances it: animations and typing pauses run in order,
// at once, without real waits.
class ManualClock final : public ck::UiClock {
public:
    double now() const override { return m_now; }

    void after(double seconds, std::function<void()> work) override
    {
        if (!std::isfinite(seconds))
            return;
        m_pending.emplace(std::make_pair(m_now + std::max(0.0, seconds), m_sequence++), std::move(work));
    }

    // Runs everything due within `seconds`, also what that schedules, in time order.
    void advance(double seconds)
    {
        const double target = m_now + seconds;
        while (!m_pending.empty() && m_pending.begin()->first.first <= target + 1e-9) {
            auto next = m_pending.begin();
            m_now = std::max(m_now, next->first.first);
            auto work = std::move(next->second);
            m_pending.erase(next);
            work();
        }
        m_now = target;
    }

    std::size_t pendingCount() const { return m_pending.size(); }

private:
    double m_now = 1000.0;
    unsigned long m_sequence = 0;
    std::map<std::pair<double, unsigned long>, std::function<void()>> m_pending;
};

// Installs a manual clock for the life of a test fixture.
class ManualClockInstalled {
public:
    ManualClockInstalled() : clock(std::make_shared<ManualClock>()) { ck::UiClock::install(clock); }
    ~ManualClockInstalled() { ck::UiClock::install(nullptr); }
    std::shared_ptr<ManualClock> clock;
};
