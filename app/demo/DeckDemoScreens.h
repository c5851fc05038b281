#pragma once

namespace svk {

class ScreenRegistry;

// The card deck's screens against the sandbox: "deck" (signed out), "deck-signed-in", "card" (a
// detail screen) and "logged-out" (the alert after a logout).
void addDeckDemoScreens(ScreenRegistry &registry);

} // namespace svk
