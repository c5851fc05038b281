#pragma once

namespace platform {

// Ends the network for the rest of the process. For the application's shutdown, while the queues
// that take the completions still run; not from a completion.
//
// - It joins the network thread: that thread completes every transfer still open with a
//   cancellation (a task's or a load's completion reports Cancelled, on its queue as usual), closes
//   its loop and ends; the multi handle is then cleaned up. A request made later is cancelled at
//   once, on the caller's thread.
// - It then waits for the sessions' tasks that were open (resumed, their completion not yet run)
//   when it began, until each task's completion has run on its operation queue (a waiting caller's:
//   on the waiting thread) and let go of what it held, or has been dropped with its queue: at most 5 s in all (a completion that waits for the
//   calling thread could never return). At the limit it warns, naming each task still counted (its
//   URL and session), and returns.
// - It does not wait for a task resumed after it began (it completes with a cancellation, and a
//   completion that tries again does not keep the end going), for the loading pool's threads, for
//   the main queue (a completion for the main queue counts until it is posted), for protocols' own
//   threads as such (only for the tasks above, whichever thread brings their end), or for a
//   completion that runs past the limit.
//
// A program that does not call it has the network ended among the static destructors: there no
// session's completion is called any more (one running is waited for, at most 5 s), since what it
// would read may already have been destroyed.
void shutDownNetwork();

} // namespace platform
