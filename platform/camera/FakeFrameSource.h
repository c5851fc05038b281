#pragma once

#include "platform/camera/FrameSource.h"

#include <QPointer>
#include <QTimer>
#include <QVideoSink>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

// A camera that draws its own pictures: a car on a changing background, in the sensor's
// orientation, numbered by a row of marks along one edge. It stands in for a camera in the screen
// demos and the tests, which can also make it refuse to open, hand over bytes of their choosing,
// hold pictures back and go away in the middle of one.
class FakeFrameSource final : public FrameSource {
public:
    explicit FakeFrameSource(CaptureDevice device = {QStringLiteral("fake-back"), QStringLiteral("Testkamera"),
                                                     CaptureDevicePosition::Back, true});
    ~FakeFrameSource() override;

    CaptureDevice device() const override { return m_device; }
    bool open(CameraError *error) override;
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override { return m_running; }
    bool isConnected() const override { return m_open && m_running && !m_gone; }
    void captureStill(QSize resolution, StillCompletion completion) override;
    void setPreviewSink(QVideoSink *sink) override;
    DeviceOrientation deviceOrientation() const override { return m_orientation; }

    // What the tests and demos set.
    void setDeviceOrientation(DeviceOrientation orientation) { m_orientation = orientation; }
    void setRefusal(std::optional<QString> reason) { m_refusal = std::move(reason); }
    // The next picture is these bytes instead of a drawn one.
    void setNextStill(QByteArray bytes);
    // Held pictures wait until released (or until the camera goes away).
    void setHoldsStills(bool holds);
    int heldStills() const;
    // The camera is unplugged: held and later pictures fail with DeviceGone.
    void disappear();
    bool hasDisappeared() const { return m_gone; }
    int stillsTaken() const { return m_taken; }

    // A drawn picture of the given size, as the sensor sees it.
    static QImage drawFrame(QSize sensorSize, int number);

private:
    void pushPreviewFrame();

    CaptureDevice m_device;
    std::atomic<DeviceOrientation> m_orientation{DeviceOrientation::Portrait};
    std::optional<QString> m_refusal;
    std::atomic_bool m_open{false};
    std::atomic_bool m_running{false};
    std::atomic_bool m_gone{false};
    std::atomic_int m_taken{0};
    mutable std::mutex m_mutex; // guards what follows
    std::optional<QByteArray> m_nextStill;
    bool m_holds = false;
    std::vector<std::pair<QSize, StillCompletion>> m_held;
    // Main thread: the live frames.
    QTimer m_previewTimer;
    QPointer<QVideoSink> m_sink;
    int m_previewNumber = 0;
};

} // namespace platform
