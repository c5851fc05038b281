#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// Fails a test that ends while work it started is still on its way to a sandbox of the program,
// naming the requests: work that lands in the next test (an answer that logs its customer out, a
// request that reaches a log the next test has just cleared) fails the test that started it,
// not the one it lands in.
//
// At each test's end it lets the program's main queue run what it holds and waits (bounded, on
// conditions) until every running sandbox (SandboxProcess::running()) has answered what it has
// and nothing more arrives; the answers' completions run meanwhile, before the next test begins.
// A request that arrived after the test ended, or that is still unanswered when the wait is over,
// fails the test (a test that failed already is not told again).
class LateTrafficCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &test) override;
};

} // namespace testsupport
