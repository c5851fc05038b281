/*
 * Describes the outline as one ShapeLayer and hands it to the view's ViewLayer; the old shapes are
 * removed before the new one is added, since clearing afterwards would take the new outline too.
 */
#include "ClaimKit/ui/kit/DashedBorder.h"

#include "ClaimKit/ui/kit/ViewLayer.h"

#include <QWidget>

namespace ck {

void addDashedBorderWithColor(QWidget *view, const QColor &color, qreal dashLength, qreal dashSpacing,
                              qreal cornerRadius)
{
    ViewLayer *layer = ViewLayer::of(view);
    layer->removeShapeSublayers();
    ShapeLayer shape;
    shape.rect = QRectF(0, 0, view->width(), view->height());
    shape.strokeColor = color;
    shape.lineWidth = kit::DashedBorder::lineWidth;
    shape.cornerRadius = cornerRadius;
    shape.dashPattern = {dashLength, dashSpacing};
    layer->addShapeSublayer(std::move(shape));
}

} // namespace ck
