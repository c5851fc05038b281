#pragma once

namespace platform {

// Ends the network for the rest of the process: every transfer still open ends with a
// cancellation (a task's or a load's completion reports Cancelled, on its queue as usual), the
// network's threads end, and a request made later is cancelled at once. For the application's
// shutdown, while the queues that take those completions still run: left to the end of the
// process, the network stops among the static destructors, when those queues may be gone. Not from
// a completion.
void shutDownNetwork();

} // namespace platform
