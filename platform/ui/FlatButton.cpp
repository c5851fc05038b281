/*
 * Paints the button as usual and then the keyboard focus on top, within the style's focus
 * rectangle, and offers each key press to pressedByKey() before the base class.
 */
#include "platform/ui/FlatButton.h"

#include "platform/ui/ButtonKeyboard.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace platform {

FlatButton::FlatButton(const QString &text, QWidget *parent) : QPushButton(text, parent) { setFlat(true); }

void FlatButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QStyleOptionButton button;
    initStyleOption(&button);
    QPainter painter(this);
    drawKeyboardFocus(*this, painter, style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this));
}

void FlatButton::keyPressEvent(QKeyEvent *event)
{
    // QPushButton sees only the keys that pressedByKey() did not take.
    if (!pressedByKey(*this, *event))
        QPushButton::keyPressEvent(event);
}

} // namespace platform
