/*
 * Paints the position mark from back to front: uncertainty circle, shadow, white disc, blue disc.
 */
#include "platform/maps/UserLocationDot.h"

#include <QPainter>

namespace platform {

void UserLocationDot::paint(QPainter &painter, QPointF center, double accuracyRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With kRadius 8 the circle appears only above 12, where it shows clearly round the dot.
    if (accuracyRadius > kRadius * 1.5) {
        painter.setPen(QPen(QColor(0x1a, 0x73, 0xe8, 90), 1));
        painter.setBrush(QColor(0x1a, 0x73, 0xe8, 40));
        painter.drawEllipse(center, accuracyRadius, accuracyRadius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawEllipse(center + QPointF(0, 1), kRadius + 1, kRadius + 1);
    painter.setBrush(Qt::white);
    painter.drawEllipse(center, kRadius, kRadius);
    painter.setBrush(QColor(0x1a, 0x73, 0xe8));
    // A blue radius of 5.5 leaves 2.5 of the white disc as the ring.
    painter.drawEllipse(center, kRadius - 2.5, kRadius - 2.5);
    painter.restore();
}

} // namespace platform
