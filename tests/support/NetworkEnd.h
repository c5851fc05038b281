#pragma once

namespace testsupport {

// Ends the network as the app's main does (platform::shutDownNetwork()), for the test main once
// the tests have run. The end waits at most 5 s for open tasks, but a network thread that never
// returns from a transfer call cannot be joined at all, and the program would stay until the run's
// time limit killed it, without a word of which tests failed. So past kNetworkEndLimitSeconds this says
// on stderr that the network did not end and names the failed tests, and the process ends at once
// with status 1.
void shutDownNetworkOrFail();

// Well above the end's own wait for open tasks, with room for a slow or sanitized build.
inline constexpr int kNetworkEndLimitSeconds = 15;

} // namespace testsupport
