/*
 * Draws a map pin as one filled shape, a round head united with a triangular tip, and lays a cross
 * of two bars over the head.
 */
#include "ClaimKit/ui/travel/TravelAnnotationView.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <QPainter>
#include <QPainterPath>

namespace ck {

TravelAnnotationView::TravelAnnotationView(std::shared_ptr<platform::MapAnnotation> annotation, QString reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier))
{
    setSize(Config::Constants::size);
    // Half the height of 40 is 20, so raising the centre by 20 brings the bottom edge to the
    // annotated point.
    setCenterOffset(Config::Constants::centerOffset);
}

void TravelAnnotationView::paint(QPainter &painter, const QRectF &rect) const
{
    // A round head over a point: the head fills the width, the point reaches the bottom middle.
    const qreal radius = rect.width() / 2;
    const QPointF centre(rect.center().x(), rect.top() + radius);
    QPainterPath marker;
    marker.addEllipse(centre, radius - 1, radius - 1);
    QPainterPath tip;
    // In a 30 by 40 rectangle the radius is 15: the tip starts at x 5.25 and 24.75 on y 24, inside
    // the head so that no gap shows, and ends at (15, 40).
    tip.moveTo(rect.left() + radius * 0.35, centre.y() + radius * 0.6);
    tip.lineTo(rect.center().x(), rect.bottom());
    tip.lineTo(rect.right() - radius * 0.35, centre.y() + radius * 0.6);
    tip.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(SVKFFColor::alertRed());
    painter.drawPath(marker.united(tip));

    const qreal arm = radius * 0.5;
    const qreal thickness = radius * 0.32;
    painter.setBrush(SVKFFColor::white());
    painter.drawRect(QRectF(centre.x() - thickness / 2, centre.y() - arm, thickness, 2 * arm));
    painter.drawRect(QRectF(centre.x() - arm, centre.y() - thickness / 2, 2 * arm, thickness));
}

} // namespace ck
