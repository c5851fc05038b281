/*
 * Holds an optional image and works out where it goes at each paint from the widget's current
 * size, so the setters only store a value and ask for a repaint.
 */
#include "ClaimKit/ui/kit/ImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace ck {

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

void ImageView::setImage(std::optional<QImage> image)
{
    // A null image is stored as none, which leaves the paint a single case to check.
    if (image && image->isNull())
        image.reset();
    m_image = std::move(image);
    update();
}

void ImageView::setTopCornerRadius(qreal radius)
{
    m_topCornerRadius = radius;
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (!m_image)
        return;
    // A 200 by 100 image in a 100 by 100 widget becomes 100 by 50, drawn from y = 25.
    const QSizeF fitted = QSizeF(m_image->size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_topCornerRadius > 0) {
        // A rounded rectangle reaching a radius below the bottom edge rounds the top corners only.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, m_topCornerRadius), m_topCornerRadius, m_topCornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(clip);
    }
    painter.drawImage(target, *m_image);
}

} // namespace ck
