#pragma once

#include "platform/camera/CameraError.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/FrameSource.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QVideoSink;

namespace platform {

// Output settings of a still-image output: the codec under kVideoCodecKey.
using StillImageOutputSettings = QMap<QString, QString>;
inline const QString kVideoCodecKey = QStringLiteral("codec");
inline const QString kVideoCodecJPEG = QStringLiteral("jpeg");

// Session presets: the size of the pictures taken, as "<width>x<height>" in the sensor's terms.
inline const QString kCaptureSessionPreset1280x720 = QStringLiteral("1280x720");

// A camera session: one camera as input, a still-image output for JPEG pictures and a live
// preview. Made and used on the main thread; startRunning() may be called from another thread
// (starting a camera may take a while), and whoever does so must let that call end before the
// session goes. stopRunning() and the session's end fail the pictures still awaited.
class CaptureSession final : public QObject {
public:
    explicit CaptureSession(QObject *parent = nullptr);
    ~CaptureSession() override;

    QString sessionPreset() const;
    // An unknown preset leaves the pictures at 1280 x 720.
    void setSessionPreset(const QString &preset);

    // Opens the device's camera as the session's input; false with the platform's reason.
    bool addInput(const CaptureDevice &device, CameraError *error = nullptr);
    std::optional<CaptureDevice> inputDevice() const;

    // A still-image output is possible for JPEG pictures.
    bool canAddStillImageOutput(const StillImageOutputSettings &settings) const;
    bool addStillImageOutput(const StillImageOutputSettings &settings);

    // The live picture: a video sink the session feeds while it runs, made once and owned by the
    // session.
    QVideoSink *previewSink();

    // A picture can be taken: the input and the output are there, and the camera runs.
    bool hasVideoConnection() const;
    void startRunning();
    void stopRunning();
    bool isRunning() const;
    // Takes one picture through the still-image output. Without a video connection the completion
    // runs at once with NotConnected; otherwise once, on any thread. A picture the camera has not
    // handed over within kStillImageTimeout, or by the time the session stops or goes, fails with
    // CaptureFailed, and whatever the camera hands over later is dropped.
    static constexpr std::chrono::milliseconds kStillImageTimeout{4000};
    void captureStillImage(FrameSource::StillCompletion completion);
    DeviceOrientation deviceOrientation() const;

    // "<CaptureSession preset=... input=...>", for messages.
    QString description() const;

private:
    class PendingStill;
    std::shared_ptr<FrameSource> input() const;
    // Fails the pictures still awaited (main thread).
    void failPendingStills(const QString &message);

    mutable std::mutex m_mutex; // guards m_input: startRunning() may come from another thread
    std::shared_ptr<FrameSource> m_input;
    QString m_preset = kCaptureSessionPreset1280x720;
    bool m_hasOutput = false;
    QVideoSink *m_preview = nullptr;
    std::vector<std::weak_ptr<PendingStill>> m_pendingStills; // main thread
};

} // namespace platform
