#include "ClaimKit/ui/kit/ImageView.h"

#include <QPainter>

namespace ck {

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

void ImageView::setImage(std::optional<QImage> image)
{
    if (image && image->isNull())
        image.reset();
    m_image = std::move(image);
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (!m_image)
        return;
    const QSizeF fitted = QSizeF(m_image->size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *m_image);
}

} // namespace ck
