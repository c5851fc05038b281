/*
 * Paints a row's own surface: opaque white from the palette, with a grey fill laid over it while
 * the row is selected and its style is not None.
 */
#include "platform/ui/TableViewCell.h"

#include <QPainter>
#include <QPalette>

namespace platform {

namespace {
const QColor kSelectedBackground(0xd9, 0xd9, 0xd9);
}

TableViewCell::TableViewCell(QWidget *parent)
    : ReusableView(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    update();
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    ReusableView::setSelected(selected, animated);
}

void TableViewCell::paintEvent(QPaintEvent *event)
{
    ReusableView::paintEvent(event);
    // The fill comes after the base's painting and covers it; child widgets paint later and stay
    // on top.
    if (isSelected() && m_selectionStyle != SelectionStyle::None) {
        QPainter painter(this);
        painter.fillRect(rect(), kSelectedBackground);
    }
}

} // namespace platform
