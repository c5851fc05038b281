/*
 * Runs a camera session on top of a FrameSource: it opens the camera, feeds the preview, and takes
 * still pictures with a time limit. addInput() obtains the source from the current provider, and
 * the other methods reach it through input(), which copies the pointer under the mutex.
 * captureStillImage() needs an input, an added output and a connected camera. Each awaited picture
 * is a PendingStill shared by the camera's callback, the timer and the session's stop.
 */
#include "platform/camera/CaptureSession.h"

#include "platform/camera/CaptureDeviceProvider.h"

#include <QRegularExpression>
#include <QTimer>
#include <QVideoSink>

#include <utility>

namespace platform {

namespace {

// "1920x1080" gives 1920 by 1080; text that does not match, such as "high" or "5x5", gives 1280 by
// 720. At most five digits per side keep toInt() within range.
QSize resolutionOf(const QString &preset)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const auto match = pattern.match(preset);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize(1280, 720);
}

} // namespace

// A picture asked of the camera: its completion runs once, with whichever comes first of the
// camera's answer, the time limit and the session's stop.
class CaptureSession::PendingStill {
public:
    explicit PendingStill(FrameSource::StillCompletion completion) : m_completion(std::move(completion)) {}

    // The exchange under the lock hands the completion to the first caller only; later callers get
    // an empty one and do nothing. It runs after the lock is released, so it may take its time or
    // call back into the session.
    void finish(std::optional<QByteArray> jpeg, std::optional<CameraError> error)
    {
        FrameSource::StillCompletion completion;
        {
            std::lock_guard lock(m_mutex);
            completion = std::exchange(m_completion, nullptr);
        }
        if (completion)
            completion(std::move(jpeg), std::move(error));
    }

private:
    std::mutex m_mutex;
    FrameSource::StillCompletion m_completion;
};

CaptureSession::CaptureSession(QObject *parent) : QObject(parent) {}

CaptureSession::~CaptureSession()
{
    failPendingStills(QStringLiteral("The capture session was closed"));
    if (auto source = input()) {
        // The preview sink is a child of the session and is deleted after this body has run, so
        // the source has to let go of it first.
        source->setPreviewSink(nullptr);
        source->stopRunning();
    }
}

QString CaptureSession::sessionPreset() const
{
    return m_preset;
}

void CaptureSession::setSessionPreset(const QString &preset)
{
    m_preset = preset;
}

bool CaptureSession::addInput(const CaptureDevice &device, CameraError *error)
{
    auto source = CaptureDeviceProvider::current()->makeSource(device);
    if (!source) {
        if (error)
            *error = {CameraError::Kind::InputRefused, QStringLiteral("%1 is not available").arg(device.description())};
        return false;
    }
    // The new source becomes the input only once it has opened, so a failure leaves an earlier
    // input in place.
    if (!source->open(error))
        return false;
    if (m_preview)
        source->setPreviewSink(m_preview);
    std::lock_guard lock(m_mutex);
    m_input = std::move(source);
    return true;
}

std::optional<CaptureDevice> CaptureSession::inputDevice() const
{
    const auto source = input();
    return source ? std::optional<CaptureDevice>(source->device()) : std::nullopt;
}

bool CaptureSession::canAddStillImageOutput(const StillImageOutputSettings &settings) const
{
    // A second output is refused, and so are settings without a codec entry, because the lookup
    // then gives an empty string.
    return !m_hasOutput && settings.value(kVideoCodecKey) == kVideoCodecJPEG;
}

bool CaptureSession::addStillImageOutput(const StillImageOutputSettings &settings)
{
    if (!canAddStillImageOutput(settings))
        return false;
    m_hasOutput = true;
    return true;
}

QVideoSink *CaptureSession::previewSink()
{
    if (!m_preview) {
        // The preview and the input may be set up in either order: an input already there gets the
        // sink here, a later one gets it in addInput().
        m_preview = new QVideoSink(this);
        if (auto source = input())
            source->setPreviewSink(m_preview);
    }
    return m_preview;
}

bool CaptureSession::hasVideoConnection() const
{
    const auto source = input();
    return source && m_hasOutput && source->isConnected();
}

void CaptureSession::startRunning()
{
    // The source is called without the mutex held, so a slow start does not block others that need
    // input(). The local pointer keeps the source alive during the call.
    if (auto source = input())
        source->startRunning();
}

void CaptureSession::stopRunning()
{
    failPendingStills(QStringLiteral("The capture session stopped before the picture was taken"));
    if (auto source = input())
        source->stopRunning();
}

void CaptureSession::failPendingStills(const QString &message)
{
    // The list is emptied before any completion runs, because a completion may ask for another
    // picture and so change m_pendingStills during the loop.
    auto pending = std::exchange(m_pendingStills, {});
    for (const auto &still : pending) {
        if (auto waiting = still.lock())
            waiting->finish(std::nullopt, CameraError{CameraError::Kind::CaptureFailed, message});
    }
}

bool CaptureSession::isRunning() const
{
    const auto source = input();
    return source && source->isRunning();
}

void CaptureSession::captureStillImage(FrameSource::StillCompletion completion)
{
    // This check also guarantees that input() is not null further down, since the input changes
    // only on the main thread.
    if (!hasVideoConnection()) {
        completion(std::nullopt, CameraError{CameraError::Kind::NotConnected, QStringLiteral("No video connection")});
        return;
    }
    auto pending = std::make_shared<PendingStill>(std::move(completion));
    // The session holds only weak pointers, so requests that were answered and released leave
    // expired entries; they are dropped here to keep the list from growing.
    std::erase_if(m_pendingStills, [](const std::weak_ptr<PendingStill> &still) { return still.expired(); });
    m_pendingStills.push_back(pending);
    const std::weak_ptr<PendingStill> awaited = pending;
    // The timer holds a weak pointer, so it does not prolong an answered request. With the session
    // as its context, it does not fire once the session is gone.
    QTimer::singleShot(kStillImageTimeout, this, [awaited] {
        if (auto waiting = awaited.lock())
            waiting->finish(std::nullopt, CameraError{CameraError::Kind::CaptureFailed,
                                                      QStringLiteral("The camera did not hand over the picture in time")});
    });
    // The camera holds the request until it answers; a late answer finds it finished and is dropped.
    input()->captureStill(resolutionOf(m_preset), [pending](std::optional<QByteArray> jpeg, std::optional<CameraError> error) {
        pending->finish(std::move(jpeg), std::move(error));
    });
}

DeviceOrientation CaptureSession::deviceOrientation() const
{
    const auto source = input();
    return source ? source->deviceOrientation() : DeviceOrientation::Unknown;
}

QString CaptureSession::description() const
{
    const auto device = inputDevice();
    return QStringLiteral("<CaptureSession preset=%1 input=%2>")
        .arg(m_preset, device ? device->description() : QStringLiteral("none"));
}

std::shared_ptr<FrameSource> CaptureSession::input() const
{
    std::lock_guard lock(m_mutex);
    return m_input;
}

} // namespace platform
