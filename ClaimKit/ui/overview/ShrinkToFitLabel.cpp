/*
 * Scales the text only while painting, so the label's own font never changes and the fit is worked
 * out again at each paint.
 */
#include "ClaimKit/ui/overview/ShrinkToFitLabel.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ck {

namespace {
// The text never shrinks below half its size; beyond that it is cut off.
constexpr qreal kMinimumScale = 0.5;
} // namespace

qreal ShrinkToFitLabel::fittedPointSize() const
{
    const QFont base = font();
    // Qt reports a point size of -1 for a font set in pixels; the result is then in pixels too.
    const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : base.pixelSize();
    const qreal textWidth = QFontMetricsF(base).horizontalAdvance(text());
    const qreal available = contentsRect().width();
    if (textWidth <= available || textWidth <= 0)
        return size;
    // At size 20, a text 200 wide in a space of 150 gets 15; in 60 it would get 6, so the minimum
    // of 10 applies.
    return std::max(size * kMinimumScale, size * available / textWidth);
}

void ShrinkToFitLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont drawn = font();
    if (drawn.pointSizeF() > 0)
        drawn.setPointSizeF(fittedPointSize());
    else
        drawn.setPixelSize(std::max(1, int(fittedPointSize())));
    painter.setFont(drawn);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, text());
}

} // namespace ck
