#pragma once

#include <memory>

namespace platform {
class ViewController;
}

namespace svk {

// The chat screen running the framework's shared claim steps (incident date, what happened, saving
// the claim, the summary) for a demo car risk, in demo mode: no network, the framework's demo
// answers.
std::unique_ptr<platform::ViewController> makeChatDemoScreen();

} // namespace svk
