#include "platform/camera/CaptureSession.h"

#include "platform/camera/CaptureDeviceProvider.h"

#include <QRegularExpression>
#include <QVideoSink>

namespace platform {

namespace {

QSize resolutionOf(const QString &preset)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const auto match = pattern.match(preset);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize(1280, 720);
}

} // namespace

CaptureSession::CaptureSession(QObject *parent) : QObject(parent) {}

CaptureSession::~CaptureSession()
{
    if (auto source = input()) {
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
    if (auto source = input())
        source->startRunning();
}

void CaptureSession::stopRunning()
{
    if (auto source = input())
        source->stopRunning();
}

bool CaptureSession::isRunning() const
{
    const auto source = input();
    return source && source->isRunning();
}

void CaptureSession::captureStillImage(FrameSource::StillCompletion completion)
{
    if (!hasVideoConnection()) {
        completion(std::nullopt, CameraError{CameraError::Kind::NotConnected, QStringLiteral("No video connection")});
        return;
    }
    input()->captureStill(resolutionOf(m_preset), std::move(completion));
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
