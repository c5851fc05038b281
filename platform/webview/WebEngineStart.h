#pragma once

namespace platform::web {

// Starts the web engine ahead of the first web view, so that its start runs beside the app's
// own launch instead of after it: the engine's default profile (its browser side, with the app's
// link schemes and the cookie hand-over installed, as every web view of that profile has them)
// and a first renderer process, held by a hidden page of the profile until the application ends.
// Call on the main thread as soon as the application object exists, after prepareWebEngine().
// Later calls do nothing.
void startWebEngine();

} // namespace platform::web
