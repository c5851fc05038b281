#pragma once

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Fails a test that ends while requests it started are still under way, naming each (method and
// URL): work that lands in the next test (an answer that logs its customer out, a request that
// reaches a log the next test has just cleared) fails the test that started it, not the one it
// lands in.
//
// At each test's end it notes the sessions' tasks under way (platform/net/SessionTasksUnderWay.h),
// then lets the program finish them: its main queue runs, the global queues empty, and it waits
// (bounded, on conditions) until every task under way has ended, those that their completions
// start meanwhile included, and every running sandbox (SandboxProcess::running()) has answered
// what arrived and nothing more arrives. The test fails with each task that was under way at its
// end (its completion neither begun nor handed to the main queue) and each one started during the
// wait. A request that no session's task makes is judged where it lands: one that reached a sandbox
// after the test ended fails it. The usage-event collector's timed sends and a web engine's own
// loads are waited for, not judged. A test that failed already is not told again. A fixture of
// CheckedFixture.h is checked so before its tear-down as well, which may cancel what the test left.
// Main thread.
//
// Work of the program's own that goes on by itself after a test's steps, such as a request sent
// again after a back-off (a timer, which the check cannot see), is named to it once for the program
// (waitAtEachTestsEndFor()): the check waits for it too, names the requests it starts meanwhile as
// the test's, and fails the test when it is still under way once the wait is over. Such work under
// way as a test starts is an earlier test's, told there: neither waited for nor told again.
//
// What it cannot see: a request sent after the wait (by a timer that no work named to it counts,
// by main-queue work that a chain of posts reaches only after two quiet turns, by a thread of the
// test's own), which lands in the next test; a request that a fixture not derived from CheckedFixture cancels as the test ends (in its
// tear-down, or as an owner goes with it), unless it had left and reaches a running sandbox during
// the wait; work on a queue that no CheckedFixture::workUnderWay() names, which has not resumed its
// request when the tear-down cancels it; and, of the requests no session's task makes, those to a
// sandbox that went with the test (ARCHITECTURE.md, Tests).
class LateTrafficCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;
};

// Waits (at most `timeoutMs`) until no request the current test started is under way; false at the
// limit. For a test whose requests end in nothing else it can see (an upload whose success goes
// unreported): the sandbox has answered, and the program has still to take the answer. Main thread.
bool waitUntilNoRequestUnderWay(int timeoutMs);

// Names to the check work of the program's own that may outlive a test's steps: `underWay` says
// whether it is under way (a request on its way, or one timed to go again). Called once for the
// program, before its tests run (a test support file's static); `name` is what a failure says.
// Any thread; `underWay` is asked on the main thread.
void waitAtEachTestsEndFor(const QString &name, std::function<bool()> underWay);

// Waits (at most `timeoutMs`) until the program has finished what it has under way: its main queue
// has run, the global queues are empty (a keychain's work posted there among it), no request is
// under way and neither the work named to the check (but an earlier test's) nor `otherWorkUnderWay`,
// when given, is, twice
// in a row. For a test that looks at what that work leaves, and a fixture whose tear-down waits for
// it. False at the limit. Main thread.
bool waitUntilSettled(const std::function<bool()> &otherWorkUnderWay = {}, int timeoutMs = 30000);

// Runs the check now, for the current test, as it runs at the test's end: CheckedFixture calls it
// before a fixture's tear-down, which may cancel what the test left (so that nothing outlives what
// the fixture owns) and so hide it from the check at the end. It waits for `otherWorkUnderWay`, when
// given, to turn false as it waits for the sessions' tasks. Main thread.
void checkWhatTheTestLeft(const std::function<bool()> &otherWorkUnderWay = {});

} // namespace testsupport
