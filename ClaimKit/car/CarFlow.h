#pragma once

namespace ck {

// Installs the car claim flow in the chat engine: chats on a car risk get the car master store.
// Called once at start-up, on the main thread, before the first chat opens.
void installCarFlow();

} // namespace ck
