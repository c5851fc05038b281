#pragma once

namespace platform {

// A desktop that logs out, or `kill`, ends a program with SIGTERM, SIGHUP or SIGINT. Once this has
// been called (on the main thread, with the application object made), the first of them quits the
// application's event loop as its own quit does, so that the application's end runs (its
// about-to-quit handlers, the network's end). That first signal gives all three back their default
// action for the rest of the process: a second one, of any of the three kinds, ends the process at
// once as that signal would have, whether the application's end is still under way or done.
void quitOnTerminationSignals();

// Whether one of those signals has come (after quitOnTerminationSignals()), read from any thread:
// a thread that waits for something that may never come (a keychain that does not answer) stops
// waiting then, so that the application's end is not held behind it.
bool terminationSignalled();

} // namespace platform
