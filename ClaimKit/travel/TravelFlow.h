#pragma once

namespace ck {

// Makes the travel chat the one a travel risk opens: installs the travel report
// (installTravelReports()) and TIMasterChatEventStore's factory in ChatEventStoreController, with
// the claim calculator as its calculator step. Called once when the framework starts, on the main
// thread.
void installTravelFlow();

// The travel report's factory alone, for a program that runs the chat engine without the travel
// chat's master store. installTravelFlow() installs it.
void installTravelReports();

} // namespace ck
