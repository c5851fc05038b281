#include "platform/ui/FlatButton.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace platform {

FlatButton::FlatButton(const QString &text, QWidget *parent) : QPushButton(text, parent) { setFlat(true); }

void FlatButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QStyleOptionButton button;
    initStyleOption(&button);
    QStyleOptionFocusRect focus;
    focus.initFrom(this); // with the window's state: the mark shows once the keyboard moved the focus
    focus.backgroundColor = palette().color(backgroundRole());
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

} // namespace platform
