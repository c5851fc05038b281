#pragma once

namespace sessiontest {

// Starts the loopback bridge once for the program, routing the web engine's traffic for the web
// host through the URL-loading system to the sandbox, before the web engine's first use. A test
// file that uses web views registers it: `registerWebEngineEnvironment()` at namespace scope.
bool registerWebEngineEnvironment();

} // namespace sessiontest
