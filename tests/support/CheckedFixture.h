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
        checkWhatTheTestLeft();
        tearDownAfterCheck();
    }
    // The fixture's tear-down, after what the test left has been named.
    virtual void tearDownAfterCheck() {}
};

} // namespace testsupport
