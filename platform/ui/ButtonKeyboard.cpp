/*
 * Gives hand-painted buttons the desktop's keyboard manners: one function paints the style's focus
 * frame, the other turns a key event into a click. Neither keeps state; the button passes itself
 * in.
 */
#include "platform/ui/ButtonKeyboard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QPainter>
#include <QStyle>

namespace platform {

void drawKeyboardFocus(QAbstractButton &button, QPainter &painter, const QRect &area)
{
    if (!button.hasFocus())
        return;
    QStyleOptionFocusRect focus;
    focus.initFrom(&button); // with the window's state: the mark shows once the keyboard moved the focus
    focus.backgroundColor = button.palette().color(button.backgroundRole());
    focus.rect = area;
    painter.save();
    button.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, &button);
    painter.restore();
}

bool pressedByKey(QAbstractButton &button, const QKeyEvent &event)
{
    // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out; with another
    // modifier, as in Ctrl+Return, the event stays unhandled.
    if ((event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) || event.modifiers() & ~Qt::KeypadModifier
        || !button.isEnabled())
        return false;
    button.click();
    return true;
}

} // namespace platform
