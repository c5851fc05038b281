#pragma once

#include "platform/camera/FrameSource.h"

#include <QCameraDevice>

#include <atomic>
#include <map>
#include <memory>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QMediaDevices;
class QObject;

namespace platform {

// A camera of the machine through Qt Multimedia (QCamera, QImageCapture). Qt's camera objects
// belong to the main thread: startRunning() and stopRunning() from another thread post their
// work there. A desktop camera gives upright pictures; they are turned to the phone sensor's
// orientation before they are handed over, and the device counts as held upright.
class QtCameraSource final : public FrameSource {
public:
    QtCameraSource(QCameraDevice camera, CaptureDevice device);
    ~QtCameraSource() override;

    CaptureDevice device() const override { return m_device; }
    bool open(CameraError *error) override;
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override;
    bool isConnected() const override;
    void captureStill(QSize resolution, StillCompletion completion) override;
    void setPreviewSink(QVideoSink *sink) override;
    DeviceOrientation deviceOrientation() const override { return DeviceOrientation::Portrait; }

private:
    void applyRunning();
    void failAll(const CameraError &error);
    void deliver(int id, const QImage &picture);

    QCameraDevice m_camera;
    CaptureDevice m_device;
    // Owns Qt's objects and is the context of every posted call: calls posted after it went are
    // dropped with it.
    std::unique_ptr<QObject> m_context;
    QCamera *m_qcamera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QImageCapture *m_imageCapture = nullptr;
    QMediaDevices *m_devices = nullptr;
    std::map<int, StillCompletion> m_pending; // main thread
    std::atomic_bool m_wantsToRun{false};
    std::atomic_bool m_gone{false};
};

} // namespace platform
