/*
 * Keeps a cell's selected state and turns a left press and release inside the view into tapped(),
 * while presses of other buttons go to the base class.
 */
#include "platform/ui/ReusableView.h"

#include <QMouseEvent>

namespace platform {

ReusableView::ReusableView(QWidget *parent)
    : QWidget(parent)
{
}

// Goes through the virtual setSelected(), so a subclass's override resets its own look too.
void ReusableView::prepareForReuse() { setSelected(false, false); }

void ReusableView::setSelected(bool selected, bool animated)
{
    (void)animated;
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void ReusableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void ReusableView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap)
        emit tapped();
}

} // namespace platform
