#include "platform/ui/ImageView.h"

#include <QPainter>

namespace platform {

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
}

ImageView::ImageView(const QPixmap &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
}

void ImageView::setImage(const QPixmap &image)
{
    m_image = image;
    updateGeometry();
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

QSize ImageView::sizeHint() const
{
    return m_image.isNull() ? QSize(0, 0) : (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF natural = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    QSizeF size = natural;
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        size = QSizeF(rect().size());
        break;
    case ContentMode::ScaleAspectFit:
        size = natural.scaled(rect().size(), Qt::KeepAspectRatio);
        break;
    case ContentMode::ScaleAspectFill:
        size = natural.scaled(rect().size(), Qt::KeepAspectRatioByExpanding);
        painter.setClipRect(rect());
        break;
    case ContentMode::Center:
        break;
    }
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawPixmap(target, m_image, QRectF(QPointF(0, 0), QSizeF(m_image.size())));
}

} // namespace platform
