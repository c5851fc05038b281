#pragma once

namespace platform::web {

// Starts the web engine ahead of the first web view, so that its start runs beside the app's
// own launch instead of after it: the engine's default profile (its browser side, with the app's
// link schemes and the cookie hand-over installed, as every web view of that profile has them).
// No page is made for it: renderers are shared per site, so a renderer brought up for an empty
// page serves no card and only competes with the first card's own for the processor.
// Call on the main thread as soon as the application object exists, after prepareWebEngine().
// Later calls do nothing.
void startWebEngine();

} // namespace platform::web
