#pragma once

#include "LateTrafficCheck.h"

#include <gtest/gtest.h>

namespace testsupport {

// The base of the fixtures whose tear-down may end what their test left under way: one that cancels
// it, or drops an owner that does (a session, the task manager's queue, a screen, a member the
// fixture's end destroys). A cancelled request no longer shows to the check at the test's end
// (LateTrafficCheck.h), so the base names what the test left before any of that runs: TearDown()
// is final, and a fixture's own tear-down goes in tearDownAfterCheck(). A fixture that overrides
// TearDown() does not compile, so a new one cannot put its cancellation before the naming.
class CheckedFixture : public ::testing::Test {
protected:
    void TearDown() final
    {
        checkWhatTheTestLeft([this] { return workUnderWay(); });
        tearDownAfterCheck();
    }
    // The fixture's tear-down, after what the test left has been named.
    virtual void tearDownAfterCheck() {}
    // Whether work the tear-down would end is still under way (a queue of the program's that the
    // test filled and the tear-down cancels): the check waits for it as for the sessions' tasks, so
    // that the requests it has yet to start are named too.
    virtual bool workUnderWay() const { return false; }
};

} // namespace testsupport
