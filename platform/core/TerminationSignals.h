#pragma once

namespace platform {

// A desktop that logs out, or `kill`, ends a program with SIGTERM, SIGHUP or SIGINT. Once they are
// caught, the first of them ends the application's event loop (and any loop run inside it) with
// status 0, so that the application's end runs (its about-to-quit handlers, the network's end)
// whatever window is open: a window that refuses to close (a question whose answers are all
// ordinary buttons) does not hold it up, as it holds up a quit. One that comes before the loop runs
// does so as soon as it runs. Signals of different kinds are one request: a desktop's
// logout sends SIGTERM, SIGCONT and SIGHUP back to back, and the app still ends as its quit does.
// Each kind is handled once: a second signal of the same kind (a second Ctrl-C) ends the process at
// once as that signal would have, whether the application's end is still under way or done. A
// signal the process was started ignoring (`nohup`, a shell's background job) stays ignored.

// Catches them from now on: call first in main(), before the application object, so that no part
// of the start is cut short by one. Main thread.
void catchTerminationSignals();

// Hands the signals caught (before this call or after) to the application's event loop; catches
// them first if that was not done. Main thread, with the application object made.
void quitOnTerminationSignals();

// Whether one of those signals has come (once caught), read from any thread: a thread that waits
// for something that may never come (a keychain that does not answer) stops waiting then, so that
// the application's end is not held behind it.
bool terminationSignalled();

} // namespace platform
