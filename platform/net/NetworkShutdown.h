#pragma once

namespace platform {

// Ends the network for the rest of the process: every transfer still open ends with a
// cancellation (a task's or a load's completion reports Cancelled, on its queue as usual), the
// network thread ends and is joined, and a request made later is cancelled at once. Returns once
// the completions of the sessions' tasks under way have run (at most 5 s: a completion that waits
// for the calling thread cannot). For the application's shutdown, while the queues that take
// those completions still run: left to the end of the process, the network stops among the static
// destructors, when those queues may be gone. Not from a completion.
void shutDownNetwork();

} // namespace platform
