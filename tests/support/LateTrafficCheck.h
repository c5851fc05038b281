#pragma once

#include <QtGlobal>

#include <gtest/gtest.h>

#include <map>

namespace testsupport {

class SandboxProcess;

// Fails a test that ends while work it started is still on its way to a sandbox of the program,
// naming the requests: work that lands in the next test (an answer that logs its customer out, a
// request that reaches a log the next test has just cleared) fails the test that started it,
// not the one it lands in.
//
// At each test's end it lets the program's main queue run what it holds and waits (bounded, on
// conditions) until every running sandbox (SandboxProcess::running()) has answered the requests
// that arrived during the test and nothing more arrives; the answers' completions run meanwhile,
// before the next test begins. A request that arrived after the test ended fails the test (one
// that failed already is not told again). It sees what reaches a sandbox: an answer the program
// has still to handle when the test ends is waited for only while the sandbox still works on it.
// Main thread.
class LateTrafficCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;

private:
    // Where each running sandbox's log stood when the test started.
    std::map<const SandboxProcess *, qint64> m_started;
};

} // namespace testsupport
