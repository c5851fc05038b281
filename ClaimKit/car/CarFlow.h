#pragma once

namespace ck {

// Installs the car claim flow in the chat engine: its reports (installCarReports()), and chats on
// a car risk get the car master store. Called once at start-up, on the main thread, before the
// first chat opens.
void installCarFlow();

// The part of the car flow that the shared claim steps need: the car reports' factories and the
// summary's status card. installCarFlow() installs it; a program that runs the chat engine without
// the flow's master store installs it alone.
void installCarReports();

} // namespace ck
