#pragma once

class QWidget;

namespace platform {

// Brings `window` to the front as the customer left it, with what is open over it still over it:
// the window is restored if it was minimized and raised, then each visible window it owns is raised
// above it (a window or dialog whose parent widget is in it, such as an alert's box or the settings
// page, and in turn those that such a window owns), the modal ones (an open question) above the
// others, each kind in the order it was made; the topmost of them (or `window` alone) becomes the
// active window (keyWindowOver). A window manager keeps a dialog above the window it belongs to by
// itself; without one (a kiosk, a bare X server) the window raised alone lies over its own question,
// which keeps the window from input. Main thread.
void bringToFront(QWidget *window);

// The one of `window` and the visible windows it owns (as bringToFront raises them) that takes the
// keys: the topmost, a modal one above the others, or `window` itself when it owns none. Main thread.
QWidget *keyWindowOver(QWidget *window);

} // namespace platform
