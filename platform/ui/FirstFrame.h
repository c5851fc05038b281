#pragma once

class QWidget;

namespace platform {

// Makes the first frame of a window that is about to show its own drawing. Between the moment a
// window maps and the toolkit's first paint of it, an X display without a compositing window
// manager shows the window's area as it found it (black at start, whatever lay beneath later),
// and it does so for as long as that paint is late. On X this draws `window` now and gives its
// native window that drawing as background, so the display has it from the first frame on; on
// other displays (offscreen, Wayland: the compositor shows a window once it has been drawn) it
// does nothing. Call it with the window at its final size, from its showEvent (before it maps).
// Main thread.
void drawFirstFrame(QWidget *window);

} // namespace platform
