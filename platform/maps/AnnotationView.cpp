/*
 * Holds what a map marker looks like and where it sits, and draws it into a cached pixmap. Changes
 * to its look mark the cache dirty and ask the map, if there is one, to repaint; rendered() then
 * draws anew through paint(). Changes to placement or callout only ask for the repaint, as the
 * pixmap stays good.
 */
#include "platform/maps/AnnotationView.h"

#include "platform/maps/MapView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace platform {

AnnotationView::AnnotationView(std::shared_ptr<MapAnnotation> annotation, QString reuseIdentifier)
    : m_annotation(std::move(annotation)), m_reuseIdentifier(std::move(reuseIdentifier))
{
}

AnnotationView::~AnnotationView() = default;

void AnnotationView::setAnnotation(std::shared_ptr<MapAnnotation> annotation)
{
    m_annotation = std::move(annotation);
    setNeedsDisplay();
}

void AnnotationView::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    m_size = size;
    m_standard = false;
    setNeedsDisplay();
}

void AnnotationView::setCenterOffset(QPointF offset)
{
    m_centerOffset = offset;
    if (m_map)
        m_map->update();
}

void AnnotationView::setCanShowCallout(bool canShow)
{
    m_canShowCallout = canShow;
    if (m_map)
        m_map->update();
}

void AnnotationView::setImage(const QImage &image)
{
    m_image = image;
    m_standard = false;
    setNeedsDisplay();
}

void AnnotationView::setNeedsDisplay()
{
    m_dirty = true;
    if (m_map)
        m_map->update();
}

// Clears the selection directly, without asking the map to repaint; the next rendered() draws the
// view afresh.
void AnnotationView::prepareForReuse()
{
    m_selected = false;
    m_dirty = true;
}

void AnnotationView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

// The offset moves the middle of the view, not its corner. A 26 by 36 view at (100, 50) with
// offset (0, -18) has its middle at (100, 32) and spans y 14 to 50, so its bottom edge touches the
// point.
QRectF AnnotationView::frameAt(QPointF point) const
{
    const QPointF middle = point + m_centerOffset;
    return {middle.x() - m_size.width() / 2, middle.y() - m_size.height() / 2, m_size.width(), m_size.height()};
}

const QPixmap &AnnotationView::rendered(qreal devicePixelRatio)
{
    // A new pixel ratio also forces a redraw, as when the window moves to another screen.
    if (!m_dirty && devicePixelRatio == m_renderedRatio)
        return m_rendered;
    m_dirty = false;
    m_renderedRatio = devicePixelRatio;
    // Rounded up so that no edge is cut: 25.5 units at ratio 1.5 are 38.25 pixels and take 39. The
    // painter still works in logical units, because the pixmap carries the ratio.
    const QSize pixels(int(std::ceil(m_size.width() * devicePixelRatio)), int(std::ceil(m_size.height() * devicePixelRatio)));
    if (pixels.isEmpty()) {
        m_rendered = QPixmap();
        return m_rendered;
    }
    m_rendered = QPixmap(pixels);
    m_rendered.setDevicePixelRatio(devicePixelRatio);
    m_rendered.fill(Qt::transparent);
    QPainter painter(&m_rendered);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter, QRectF(QPointF(0, 0), m_size));
    return m_rendered;
}

void AnnotationView::paint(QPainter &painter, const QRectF &rect) const
{
    // The image is stretched to the whole view, whatever its proportions. A null image brings the
    // pin back.
    if (!m_image.isNull()) {
        painter.drawImage(rect, m_image);
        return;
    }
    // The standard pin: a round head over a point that touches the bottom middle of the view.
    const double radius = std::min(rect.width(), rect.height()) / 2 - 1;
    // The spare unit leaves room for the outline. In a 26 by 36 view the radius is 12, the head's
    // centre is at y 13 and the tip at 35.5.
    const QPointF head(rect.center().x(), rect.top() + radius + 1);
    const QPointF tip(rect.center().x(), rect.bottom() - 0.5);
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(QPointF(head.x() - radius * 0.35, tip.y() - (tip.y() - head.y()) * 0.45),
                QPointF(head.x() - radius, head.y() + radius * 0.9), QPointF(head.x() - radius, head.y()));
    // Starts at the left of the head, and the negative sweep runs clockwise over the top to the
    // right.
    pin.arcTo(QRectF(head.x() - radius, head.y() - radius, 2 * radius, 2 * radius), 180, -180);
    pin.cubicTo(QPointF(head.x() + radius, head.y() + radius * 0.9),
                QPointF(head.x() + radius * 0.35, tip.y() - (tip.y() - head.y()) * 0.45), tip);
    painter.setPen(QPen(QColor(0x8e, 0x16, 0x16), 1.2));
    painter.setBrush(m_selected ? QColor(0xc6, 0x1f, 0x1f) : QColor(0xe5, 0x39, 0x35));
    painter.drawPath(pin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(head, radius * 0.38, radius * 0.38);
}

} // namespace platform
