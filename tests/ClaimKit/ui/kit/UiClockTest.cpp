#include "ClaimKit/ui/kit/UiClock.h"

#include "ManualClock.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ck;

namespace {

// Drives one clock: the main queue's (advanced by the event loop) or a manual one.
struct UiClockUnderTest {
    const char *name;
    std::shared_ptr<ManualClock> manual; // null: the main queue's clock

    void install() const { UiClock::install(manual); }
    // Waits until `done` holds; a manual clock is moved on instead of waited for.
    bool runUntil(const std::function<bool()> &done) const
    {
        if (manual) {
            manual->advance(1);
            return done();
        }
        return QTest::qWaitFor(done, 5000);
    }
};

} // namespace

TEST(UiClockContext, WorkForAContextThatGoesFirstIsDroppedAndTheRestRunsInTimeOrder)
{
    for (const UiClockUnderTest &clock :
         {UiClockUnderTest{"main queue", nullptr}, UiClockUnderTest{"manual", std::make_shared<ManualClock>()}}) {
        clock.install();
        QStringList ran;
        auto living = std::make_unique<QObject>();
        auto *leaving = new QObject;
        UiClock::current().after(0.01, leaving, [&] { ran << "leaving"; });
        UiClock::current().after(0.02, living.get(), [&] { ran << "living"; });
        UiClock::current().after(0.01, nullptr, [&] { ran << "no context"; });
        delete leaving;
        // The marker is due last, so whatever was going to run has run by then.
        UiClock::current().after(0.05, [&] { ran << "marker"; });
        EXPECT_TRUE(clock.runUntil([&] { return ran.contains("marker"); })) << clock.name;
        EXPECT_EQ(ran.join(u',').toStdString(), "living,marker") << clock.name;
    }
    UiClock::install(nullptr);
}
