/*
 * Draws vector shapes that may reach past their nominal frame. The widget is made larger than that
 * frame by the bleed, the shapes are computed anew on each resize, and painting shifts them back
 * into place.
 */
#include "ClaimKit/ui/camera/CaptureShapeView.h"

#include "ClaimKit/ui/kit/CaptureMetrics.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace ck {

CaptureShapeView::CaptureShapeView(Drawing drawing, qreal bleed, QWidget *parent)
    : QWidget(parent), m_drawing(std::move(drawing)), m_bleed(bleed)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CaptureShapeView::setDrawingFrame(const QRect &frame)
{
    // Rounded up to whole pixels: a bleed of 2.5 gives 3, so a 100 x 100 frame makes a 106 x 106
    // widget.
    const int room = int(std::ceil(m_bleed));
    setGeometry(frame.adjusted(-room, -room, room, room));
}

void CaptureShapeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int room = int(std::ceil(m_bleed));
    // Takes the room off again, so the drawing function gets the nominal size, 100 x 100 in that
    // example.
    m_shapes = m_drawing ? m_drawing(QSizeF(size()) - QSizeF(2 * room, 2 * room)) : std::vector<CaptureShape>();
    update();
}

void CaptureShapeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int room = int(std::ceil(m_bleed));
    painter.translate(room, room);
    for (const CaptureShape &shape : m_shapes) {
        painter.fillPath(shape.path, shape.fillColor);
        // A fully transparent stroke colour means fill only.
        if (shape.strokeColor.alpha() == 0)
            continue;
        painter.strokePath(shape.path, QPen(shape.strokeColor, shape.lineWidth.value_or(kit::CameraScreen::defaultLineWidth)));
    }
}

} // namespace ck
