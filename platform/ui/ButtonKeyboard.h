#pragma once

class QAbstractButton;
class QKeyEvent;
class QPainter;
class QRect;

namespace platform {

// How the app's own buttons (Button, FlatButton) take the keyboard, as the desktop's push buttons do.

// Draws the desktop style's mark of the keyboard focus over `button`'s drawing, in `area`, while it
// has the focus: the style shows it once the customer has moved the focus by key (a click or a
// tap shows none). Call at the end of the button's paint event, with its painter.
void drawKeyboardFocus(QAbstractButton &button, QPainter &painter, const QRect &area);

// Return and Enter press the button that has the keys, as Space does: true when `event` did.
bool pressedByKey(QAbstractButton &button, const QKeyEvent &event);

} // namespace platform
