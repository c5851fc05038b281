/*
 * Paints the latest frame of a video sink, centred on black. Each frame signal stores an image and
 * asks for a repaint; paintEvent() draws whatever is stored then.
 */
#include "ClaimKit/ui/camera/CameraPreviewView.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace ck {

CameraPreviewView::CameraPreviewView(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() must fill the whole view itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CameraPreviewView::setVideoSink(QVideoSink *sink)
{
    // Without this, frames of the earlier sink would keep arriving beside the new one's.
    disconnect(m_connection);
    m_sink = sink;
    if (sink)
        m_connection = connect(sink, &QVideoSink::videoFrameChanged, this, &CameraPreviewView::show);
}

QVideoSink *CameraPreviewView::videoSink() const
{
    return m_sink;
}

void CameraPreviewView::show(const QVideoFrame &frame)
{
    // A camera's frames may come faster than the screen paints: only the latest is kept.
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_frame = image;
    ++m_frames;
    update();
}

void CameraPreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), SVKFFColor::black());
    if (m_frame.isNull())
        return;
    // A 1280 x 720 frame in a 640 x 640 view becomes 640 x 360, drawn from y = 140.
    const QSizeF fitted = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

} // namespace ck
