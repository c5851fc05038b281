#pragma once

namespace platform {

// A desktop that logs out, or `kill`, ends a program with SIGTERM, SIGHUP or SIGINT. Once this has
// been called (on the main thread, with the application object made), the first of them quits the
// application's event loop as its own quit does, so that the application's end runs (its
// about-to-quit handlers, the network's end); a second one, while that end is under way, ends the
// process as the signal would have.
void quitOnTerminationSignals();

} // namespace platform
