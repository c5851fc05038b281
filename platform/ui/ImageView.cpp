/*
 * Paints one optional image into the widget's rectangle. The setters store a value and ask for a
 * repaint; paintEvent then works out size, clip and position afresh, so a resize needs no extra
 * state.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
}

ImageView::ImageView(const QImage &image, QWidget *parent)
    : QWidget(parent)
{
    setImage(image);
}

void ImageView::setImage(std::optional<QImage> image)
{
    // Turning a null image into no image leaves one empty state for sizeHint and paintEvent to
    // test.
    if (image && image->isNull())
        image.reset();
    m_image = std::move(image);
    // The size hint follows the image, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setTopCornerRadius(qreal radius)
{
    m_topCornerRadius = radius;
    update();
}

QSize ImageView::sizeHint() const
{
    return m_image ? (QSizeF(m_image->size()) / m_image->devicePixelRatio()).toSize() : QSize(0, 0);
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (!m_image)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF natural = QSizeF(m_image->size()) / m_image->devicePixelRatio();
    QSizeF size = natural;
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        size = QSizeF(rect().size());
        break;
    case ContentMode::ScaleAspectFit:
        // A 200x100 image in a 100x100 view becomes 100x50 here, and 200x100 when filling, where
        // the overhang is cut off.
        size = natural.scaled(rect().size(), Qt::KeepAspectRatio);
        break;
    case ContentMode::ScaleAspectFill:
        size = natural.scaled(rect().size(), Qt::KeepAspectRatioByExpanding);
        painter.setClipRect(rect());
        break;
    case ContentMode::Center:
        break;
    }
    if (m_topCornerRadius > 0) {
        // A rounded rectangle reaching a radius below the bottom edge rounds the top corners only.
        QPainterPath clip;
        // With radius 20 and height 100 the shape is 120 tall, so its lower curves begin at 100,
        // outside the view.
        clip.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, m_topCornerRadius), m_topCornerRadius, m_topCornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(clip, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, *m_image, QRectF(QPointF(0, 0), QSizeF(m_image->size())));
}

} // namespace platform
