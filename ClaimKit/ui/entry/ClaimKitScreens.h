#pragma once

namespace ck {

// Installs the framework's screens: every screen folder's install function, in one place, and the
// alert presenter for the engine's questions. The entry (ClaimKit) calls it before it shows the
// insurance list; a host or test that makes the framework's screens without the entry calls it
// first. Calls after the first do nothing. Main thread, once the application object exists.
void installClaimKitScreens();

} // namespace ck
