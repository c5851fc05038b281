#include "ClaimKit/ui/camera/CaptureShapeView.h"

#include <QPainter>
#include <QResizeEvent>

namespace ck {

CaptureShapeView::CaptureShapeView(Drawing drawing, QWidget *parent) : QWidget(parent), m_drawing(std::move(drawing))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CaptureShapeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_shapes = m_drawing ? m_drawing(QSizeF(size())) : std::vector<CaptureShape>();
    update();
}

void CaptureShapeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const CaptureShape &shape : m_shapes) {
        painter.fillPath(shape.path, shape.fillColor);
        if (shape.strokeColor.alpha() == 0)
            continue;
        // A stroke is centred on the outline; one along the view's edges would be half cut off,
        // so the outline is drawn inside the bounds by half the line's width.
        const qreal width = shape.lineWidth.value_or(1.0);
        painter.save();
        painter.setClipRect(rect());
        painter.setPen(QPen(shape.strokeColor, width));
        painter.setBrush(Qt::NoBrush);
        const QRectF bounds = shape.path.boundingRect();
        const qreal sx = bounds.width() > width ? (bounds.width() - width) / bounds.width() : 1.0;
        const qreal sy = bounds.height() > width ? (bounds.height() - width) / bounds.height() : 1.0;
        QTransform inset;
        inset.translate(bounds.center().x(), bounds.center().y());
        inset.scale(sx, sy);
        inset.translate(-bounds.center().x(), -bounds.center().y());
        painter.drawPath(inset.map(shape.path));
        painter.restore();
    }
}

} // namespace ck
