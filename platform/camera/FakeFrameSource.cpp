/*
 * Plays a camera without hardware by painting a numbered scene. After open() and then
 * startRunning(), captureStill() either parks a request in m_held or answers it from a global
 * queue, while a timer pushes preview frames into the sink. The held requests, the hold flag and
 * the bytes for the next picture are shared under m_mutex; the run state lives in atomics.
 * Completions run with the mutex released, because one that calls back into the source would
 * otherwise lock it twice.
 */
#include "platform/camera/FakeFrameSource.h"

#include "platform/dispatch/Dispatch.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

namespace platform {

namespace {

constexpr int kPreviewIntervalMs = 100;

QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// An upright picture: sky, road and a car seen from the side, with a dent on its door.
void paintScene(QPainter &painter, QSizeF size, int number)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // The hue moves 7 degrees per picture and wraps at 360: number 1 gives 207, number 23 gives 1.
    painter.fillRect(QRectF(0, 0, w, h * 0.6), QColor::fromHsv((200 + number * 7) % 360, 60, 230));
    painter.fillRect(QRectF(0, h * 0.6, w, h * 0.4), QColor(90, 90, 95));
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(w * 0.1, h * 0.42, w * 0.8, h * 0.14), w * 0.03, w * 0.03);
    body.addRoundedRect(QRectF(w * 0.25, h * 0.32, w * 0.45, h * 0.13), w * 0.05, w * 0.05);
    painter.fillPath(body.simplified(), QColor(180, 30, 40));
    painter.setBrush(QColor(200, 225, 240));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(w * 0.3, h * 0.345, w * 0.15, h * 0.09), w * 0.015, w * 0.015);
    painter.drawRoundedRect(QRectF(w * 0.48, h * 0.345, w * 0.17, h * 0.09), w * 0.015, w * 0.015);
    painter.setBrush(QColor(25, 25, 25));
    const qreal wheel = h * 0.11;
    painter.drawEllipse(QPointF(w * 0.27, h * 0.57), wheel, wheel);
    painter.drawEllipse(QPointF(w * 0.73, h * 0.57), wheel, wheel);
    painter.setBrush(QColor(120, 20, 25));
    painter.drawEllipse(QPointF(w * 0.52, h * 0.49), w * 0.05, h * 0.025);
    // The picture's number as marks along the bottom edge, so tests can tell pictures apart.
    painter.setBrush(Qt::white);
    // The marks repeat every 20 pictures: number 23 draws 3, like number 3, and number 20 draws
    // none.
    for (int i = 0; i < number % 20; ++i)
        painter.drawRect(QRectF(w * 0.05 + i * w * 0.04, h * 0.94, w * 0.025, h * 0.03));
}

} // namespace

FakeFrameSource::FakeFrameSource(CaptureDevice device) : m_device(std::move(device))
{
    m_previewTimer.setInterval(kPreviewIntervalMs);
    QObject::connect(&m_previewTimer, &QTimer::timeout, [this] { pushPreviewFrame(); });
}

FakeFrameSource::~FakeFrameSource()
{
    // Requests still held are failed here, so that each gets its one answer even if nobody
    // released them.
    std::vector<std::pair<QSize, StillCompletion>> held;
    {
        std::lock_guard lock(m_mutex);
        held.swap(m_held);
    }
    for (auto &[size, completion] : held)
        completion(std::nullopt, CameraError{CameraError::Kind::DeviceGone, QStringLiteral("The camera was closed")});
}

// Width and height are swapped for the upright picture and the quarter turn swaps them back: for
// 320x180 the scene is painted at 180x320 and the result is 320x180 again.
QImage FakeFrameSource::drawFrame(QSize sensorSize, int number)
{
    // The scene is drawn upright on a phone held upright, then turned as the sensor sees it.
    QImage upright(sensorSize.height(), sensorSize.width(), QImage::Format_RGB32);
    QPainter painter(&upright);
    paintScene(painter, upright.size(), number);
    painter.end();
    return upright.transformed(QTransform().rotate(-90));
}

bool FakeFrameSource::open(CameraError *error)
{
    // A set refusal gives its own reason, even when the camera is gone as well; without one the
    // message names the device.
    if (m_gone || m_refusal) {
        if (error)
            *error = {CameraError::Kind::InputRefused, m_refusal.value_or(QStringLiteral("%1 is gone").arg(m_device.description()))};
        return false;
    }
    m_open = true;
    return true;
}

void FakeFrameSource::startRunning()
{
    // Starting before open() or after disappear() leaves the source stopped.
    m_running = m_open && !m_gone;
    // A QTimer may only be started from its own thread, so the call goes there; the state is read
    // when it runs, so a stop in between is respected.
    QMetaObject::invokeMethod(&m_previewTimer, [this] {
        if (m_running && m_sink)
            m_previewTimer.start();
    });
}

void FakeFrameSource::stopRunning()
{
    m_running = false;
    QMetaObject::invokeMethod(&m_previewTimer, [this] { m_previewTimer.stop(); });
}

void FakeFrameSource::captureStill(QSize resolution, StillCompletion completion)
{
    if (!isConnected()) {
        completion(std::nullopt, CameraError{m_gone ? CameraError::Kind::DeviceGone : CameraError::Kind::NotConnected,
                                             QStringLiteral("The camera is not running")});
        return;
    }
    std::optional<QByteArray> chosen;
    {
        std::lock_guard lock(m_mutex);
        if (m_holds) {
            m_held.emplace_back(resolution, std::move(completion));
            return;
        }
        // The prepared bytes serve one picture and are taken only after the hold check, so a held
        // request leaves them for whichever picture goes through next.
        chosen = std::exchange(m_nextStill, std::nullopt);
    }
    const int number = ++m_taken;
    // A camera answers on a queue of its own.
    GlobalQueue::async(QueuePriority::UserInitiated, [resolution, number, chosen, completion = std::move(completion)] {
        // The job captures no `this`, and drawFrame() is static, so it can finish after the source
        // is destroyed.
        completion(chosen ? *chosen : jpegOf(drawFrame(resolution, number)), std::nullopt);
    });
}

void FakeFrameSource::setNextStill(QByteArray bytes)
{
    std::lock_guard lock(m_mutex);
    m_nextStill = std::move(bytes);
}

void FakeFrameSource::setHoldsStills(bool holds)
{
    std::vector<std::pair<QSize, StillCompletion>> released;
    {
        std::lock_guard lock(m_mutex);
        m_holds = holds;
        if (!holds)
            released.swap(m_held);
    }
    // The flag is already cleared, so captureStill() sends these off in the order they came
    // instead of holding them again; if the camera has been stopped meanwhile they fail with
    // NotConnected.
    for (auto &[size, completion] : released)
        captureStill(size, std::move(completion));
}

int FakeFrameSource::heldStills() const
{
    std::lock_guard lock(m_mutex);
    return int(m_held.size());
}

void FakeFrameSource::disappear()
{
    // Marked gone before the completions run, so one that asks for another picture at once gets
    // DeviceGone.
    m_gone = true;
    m_running = false;
    std::vector<std::pair<QSize, StillCompletion>> held;
    {
        std::lock_guard lock(m_mutex);
        held.swap(m_held);
    }
    for (auto &[size, completion] : held)
        completion(std::nullopt, CameraError{CameraError::Kind::DeviceGone,
                                             QStringLiteral("%1 was disconnected").arg(m_device.description())});
    QMetaObject::invokeMethod(&m_previewTimer, [this] { m_previewTimer.stop(); });
}

void FakeFrameSource::setPreviewSink(QVideoSink *sink)
{
    m_sink = sink;
    if (m_running && m_sink)
        m_previewTimer.start();
}

void FakeFrameSource::pushPreviewFrame()
{
    if (!m_sink || !m_running)
        return;
    // The live picture is shown upright: a preview shows what the camera sees, as it is held.
    const QImage frame = drawFrame(QSize(320, 180), ++m_previewNumber).transformed(QTransform().rotate(90))
                             .convertToFormat(QImage::Format_RGBX8888);
    QVideoFrame video(QVideoFrameFormat(frame.size(), QVideoFrameFormat::Format_RGBX8888));
    if (!video.map(QVideoFrame::WriteOnly))
        return;
    // Copied row by row, as the video frame may pad its rows: a picture 180 wide has 720 bytes a
    // row, while bytesPerLine() may be larger.
    for (int y = 0; y < frame.height(); ++y)
        std::memcpy(video.bits(0) + y * video.bytesPerLine(0), frame.constScanLine(y), size_t(frame.width() * 4));
    video.unmap();
    m_sink->setVideoFrame(video);
}

} // namespace platform
