/*
 * Draws a button's title on one line and derives its size hints from the font and text. Each paint
 * takes the colour from the current state and the font from titleFont, which shrinks a copy, so
 * the widget's own font stays as set and the title grows back when the button widens.
 */
#include "ClaimKit/ui/kit/KitButton.h"

#include "ClaimKit/ui/kit/KitMetrics.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ck {

KitButton::KitButton(QWidget *parent) : QAbstractButton(parent)
{
    // Fixed vertically, so a layout keeps the height sizeHint gives and varies only the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KitButton::setTitleColor(const QColor &color, ControlState state)
{
    m_titleColors.insert(state, color);
    update();
}

QColor KitButton::titleColor(ControlState state) const
{
    // The lookup goes from the state's own colour to the normal one, then to the palette's button
    // text.
    if (const auto own = m_titleColors.constFind(state); own != m_titleColors.constEnd())
        return *own;
    return m_titleColors.value(ControlState::Normal, palette().color(QPalette::ButtonText));
}

KitButton::ControlState KitButton::currentState() const
{
    if (!isEnabled())
        return ControlState::Disabled;
    return isDown() ? ControlState::Highlighted : ControlState::Normal;
}

QSize KitButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(text()) + 2 * kit::PrimaryButton::titleSidePadding;
    // Rounded up so the title keeps its full advance: 100.2 plus twice 16 gives 133, not 132.
    return QSize(int(std::ceil(width)), int(kit::PrimaryButton::minimumHeight));
}

QSize KitButton::minimumSizeHint() const
{
    // Only the paddings count here, so a layout may squeeze the button below its title's width.
    return QSize(int(2 * kit::PrimaryButton::titleSidePadding), int(kit::PrimaryButton::minimumHeight));
}

void KitButton::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    if (m_adjustsFontSizeToFitWidth == adjusts)
        return;
    m_adjustsFontSizeToFitWidth = adjusts;
    // A repaint is enough, as neither size hint depends on this flag.
    update();
}

QRectF KitButton::titleArea() const
{
    return QRectF(rect()).adjusted(kit::PrimaryButton::titleSidePadding, 0, -kit::PrimaryButton::titleSidePadding, 0);
}

QFont KitButton::titleFont() const
{
    QFont shrunk = font();
    const qreal available = titleArea().width();
    // Without room between the paddings, the scaling below would give a zero or negative size.
    if (!m_adjustsFontSizeToFitWidth || available <= 0)
        return shrunk;
    // Scaled by the ratio of the widths, then a step at a time: hinting keeps the advance from
    // following the size exactly.
    const qreal advance = QFontMetricsF(shrunk).horizontalAdvance(text());
    if (advance <= available)
        return shrunk;
    // The kit's fonts may be sized in pixels or in points; the title keeps the unit.
    const bool pixels = shrunk.pointSizeF() <= 0;
    auto setSize = [&shrunk, pixels](qreal size) {
        if (pixels)
            shrunk.setPixelSize(std::max(1, int(size)));
        else
            shrunk.setPointSizeF(size);
    };
    // At size 20, a title 200 wide with 150 available starts at 15.
    qreal size = (pixels ? shrunk.pixelSize() : shrunk.pointSizeF()) * available / advance;
    setSize(size);
    // The floor ends the loop even when the title never fits.
    while (size > kit::ButtonInput::minimumTitleSize && QFontMetricsF(shrunk).horizontalAdvance(text()) > available) {
        size = std::max(kit::ButtonInput::minimumTitleSize, size - (pixels ? 1.0 : 0.5));
        setSize(size);
    }
    return shrunk;
}

void KitButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont titleFont = this->titleFont();
    painter.setFont(titleFont);
    painter.setPen(titleColor(currentState()));
    const QRectF area = titleArea();
    // Cuts the title when shrinking is off or stopped at the floor; a title that fits comes back
    // unchanged.
    const QString title = QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter, title);
}

} // namespace ck
