#include "ClaimKit/ui/kit/ViewLayer.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QWidget>

namespace ck {

ViewLayer::ViewLayer(QWidget *view) : QObject(view)
{
    setObjectName(QStringLiteral("layer"));
    view->installEventFilter(this);
}

ViewLayer *ViewLayer::of(QWidget *view)
{
    if (auto *layer = view->findChild<ViewLayer *>(QString(), Qt::FindDirectChildrenOnly))
        return layer;
    return new ViewLayer(view);
}

const ViewLayer *ViewLayer::find(const QWidget *view)
{
    return view->findChild<const ViewLayer *>(QString(), Qt::FindDirectChildrenOnly);
}

void ViewLayer::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    static_cast<QWidget *>(parent())->update();
}

void ViewLayer::setBorderWidth(qreal width)
{
    m_borderWidth = width;
    static_cast<QWidget *>(parent())->update();
}

void ViewLayer::addShapeSublayer(ShapeLayer shape)
{
    m_shapes.append(std::move(shape));
    static_cast<QWidget *>(parent())->update();
}

void ViewLayer::removeShapeSublayers()
{
    m_shapes.clear();
    static_cast<QWidget *>(parent())->update();
}

bool ViewLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || watched != parent())
        return QObject::eventFilter(watched, event);
    // The view paints its content first; the layer's border and shapes lie over it, as on the
    // phone. Calling event() directly does not pass through the filters again.
    auto *view = static_cast<QWidget *>(watched);
    static_cast<QObject *>(view)->event(event);
    paint(view);
    return true;
}

void ViewLayer::paint(QWidget *view) const
{
    if (m_borderWidth <= 0 && m_shapes.isEmpty())
        return;
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        // The border lies inside the bounds.
        const qreal half = m_borderWidth / 2;
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(view->rect()).adjusted(half, half, -half, -half));
    }
    for (const ShapeLayer &shape : m_shapes) {
        QPen pen(shape.strokeColor, shape.lineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::FlatCap);
        if (!shape.dashPattern.isEmpty() && shape.lineWidth > 0) {
            // Qt measures dashes in line widths, the phone in points.
            QVector<qreal> pattern;
            for (const qreal length : shape.dashPattern)
                pattern.append(length / shape.lineWidth);
            pen.setDashPattern(pattern);
        }
        // The view clips what lies outside its bounds; the whole stroke stays inside instead.
        const qreal half = shape.lineWidth / 2;
        QPainterPath path;
        path.addRoundedRect(shape.rect.adjusted(half, half, -half, -half), shape.cornerRadius, shape.cornerRadius);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

} // namespace ck
