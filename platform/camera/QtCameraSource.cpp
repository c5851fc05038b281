/*
 * Drives a camera through Qt's capture session. open() builds the Qt objects and wires their
 * signals, applyRunning() starts or stops the camera as last wished, and captureStill() files each
 * completion in m_pending under Qt's capture id. From there deliver() takes it out for a picture,
 * and the error handler or failAll() for a failure; whoever takes it out answers it, so no
 * completion runs twice. m_pending has no lock and stays on the main thread, while encoding runs
 * on a global queue.
 */
#include "platform/camera/QtCameraSource.h"

#include "platform/dispatch/Dispatch.h"

#include <QBuffer>
#include <QCamera>
#include <QImage>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QThread>
#include <QTransform>

namespace platform {

namespace {

// Gives none for a null picture or a failed encoding, which deliver() turns into CaptureFailed.
// The turn swaps the sides: 1280x720 comes out as 720x1280.
std::optional<QByteArray> sensorJpeg(const QImage &upright)
{
    // A quarter turn to the left: how a phone's sensor sees a picture taken upright.
    const QImage sensor = upright.transformed(QTransform().rotate(-90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (sensor.isNull() || !sensor.save(&buffer, "JPEG", 90))
        return std::nullopt;
    return bytes;
}

} // namespace

QtCameraSource::QtCameraSource(QCameraDevice camera, CaptureDevice device)
    : m_camera(std::move(camera)), m_device(std::move(device)), m_context(std::make_unique<QObject>())
{
}

QtCameraSource::~QtCameraSource()
{
    // Answers the pictures still owed while the members are alive; those already passed to the
    // queue answer for themselves.
    failAll({CameraError::Kind::DeviceGone, QStringLiteral("The camera was closed")});
}

bool QtCameraSource::open(CameraError *error)
{
    auto refuse = [&](const QString &message) {
        if (error)
            *error = {CameraError::Kind::InputRefused, message};
        return false;
    };
    if (m_camera.isNull())
        return refuse(QStringLiteral("%1 is not available").arg(m_device.description()));
    if (m_qcamera)
        return true;
    m_qcamera = new QCamera(m_camera, m_context.get());
    if (m_qcamera->error() != QCamera::NoError)
        return refuse(m_qcamera->errorString());
    m_session = new QMediaCaptureSession(m_context.get());
    m_imageCapture = new QImageCapture(m_context.get());
    m_imageCapture->setFileFormat(QImageCapture::JPEG);
    m_session->setCamera(m_qcamera);
    m_session->setImageCapture(m_imageCapture);
    m_devices = new QMediaDevices(m_context.get());

    QObject::connect(m_imageCapture, &QImageCapture::imageCaptured, m_context.get(),
                     [this](int id, const QImage &picture) { deliver(id, picture); });
    QObject::connect(m_imageCapture, &QImageCapture::errorOccurred, m_context.get(),
                     [this](int id, QImageCapture::Error, const QString &text) {
                         const auto pending = m_pending.find(id);
                         if (pending == m_pending.end())
                             return;
                         // Taken out of the map first, since the completion may ask for another
                         // picture and so change m_pending.
                         auto completion = std::move(pending->second);
                         m_pending.erase(pending);
                         completion(std::nullopt, CameraError{CameraError::Kind::CaptureFailed, text});
                     });
    QObject::connect(m_qcamera, &QCamera::errorOccurred, m_context.get(), [this](QCamera::Error, const QString &text) {
        failAll({CameraError::Kind::CaptureFailed, text});
    });
    // A camera that stops, asked to or on its own, hands over no picture it still owes.
    QObject::connect(m_qcamera, &QCamera::activeChanged, m_context.get(), [this](bool active) {
        if (!active)
            failAll({CameraError::Kind::CaptureFailed, QStringLiteral("%1 stopped").arg(m_device.description())});
    });
    QObject::connect(m_devices, &QMediaDevices::videoInputsChanged, m_context.get(), [this] {
        // The signal says only that the list changed, perhaps for another camera. m_gone is not
        // set back when the camera returns, so this source does not start again.
        if (QMediaDevices::videoInputs().contains(m_camera))
            return;
        m_gone = true;
        m_qcamera->stop();
        failAll({CameraError::Kind::DeviceGone, QStringLiteral("%1 was disconnected").arg(m_device.description())});
    });
    return true;
}

void QtCameraSource::startRunning()
{
    m_wantsToRun = true;
    applyRunning();
}

void QtCameraSource::stopRunning()
{
    m_wantsToRun = false;
    applyRunning();
}

// Runs on the main thread; from elsewhere it is posted there against the context, and reads the
// wish when it runs, so that a stop that comes after a start wins whatever the order of arrival.
void QtCameraSource::applyRunning()
{
    if (QThread::currentThread() != m_context->thread()) {
        QMetaObject::invokeMethod(m_context.get(), [this] { applyRunning(); }, Qt::QueuedConnection);
        return;
    }
    if (!m_qcamera)
        return;
    if (m_wantsToRun && !m_gone) {
        m_qcamera->start();
    } else {
        m_qcamera->stop();
        // stop() on a camera that is not active brings no activeChanged, so the pictures are
        // failed here as well; if the signal came first, m_pending is already empty and nothing
        // runs twice.
        failAll({CameraError::Kind::CaptureFailed, QStringLiteral("%1 stopped").arg(m_device.description())});
    }
}

bool QtCameraSource::isRunning() const
{
    return m_qcamera && m_qcamera->isActive();
}

bool QtCameraSource::isConnected() const
{
    return isRunning() && !m_gone && m_imageCapture && m_imageCapture->isAvailable();
}

void QtCameraSource::captureStill(QSize resolution, StillCompletion completion)
{
    if (!isConnected()) {
        completion(std::nullopt, CameraError{CameraError::Kind::NotConnected, QStringLiteral("The camera is not running")});
        return;
    }
    m_imageCapture->setResolution(resolution);
    const int id = m_imageCapture->capture();
    // A negative id means Qt did not take the request, so nothing is filed and the caller hears at
    // once.
    if (id < 0) {
        completion(std::nullopt, CameraError{CameraError::Kind::CaptureFailed, m_imageCapture->errorString()});
        return;
    }
    m_pending.emplace(id, std::move(completion));
}

void QtCameraSource::deliver(int id, const QImage &picture)
{
    const auto pending = m_pending.find(id);
    if (pending == m_pending.end())
        return;
    auto completion = std::move(pending->second);
    // From here a stop or disconnect finds no entry to fail, so the job alone answers; it holds no
    // `this` and may outlive the source.
    m_pending.erase(pending);
    // Turning and encoding a photo takes a while: off the main thread.
    GlobalQueue::async(QueuePriority::UserInitiated, [picture, completion = std::move(completion)] {
        if (auto jpeg = sensorJpeg(picture))
            completion(std::move(jpeg), std::nullopt);
        else
            completion(std::nullopt, CameraError{CameraError::Kind::CaptureFailed, QStringLiteral("The picture could not be encoded")});
    });
}

void QtCameraSource::failAll(const CameraError &error)
{
    // Moved to a local map, because a completion may ask for another picture while the loop runs;
    // clear() is there because a moved-from map is in an unspecified state.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto &[id, completion] : pending)
        completion(std::nullopt, error);
}

void QtCameraSource::setPreviewSink(QVideoSink *sink)
{
    // Before open() there is no session, and the sink is not kept for later.
    if (m_session)
        m_session->setVideoSink(sink);
}

} // namespace platform
