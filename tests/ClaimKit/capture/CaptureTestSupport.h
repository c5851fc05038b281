#pragma once

#include "ClaimKit/capture/CameraInputViewViewModel.h"
#include "ClaimKit/capture/CameraInputViewViewModelDelegate.h"

#include <platform/camera/FakeCaptureDeviceProvider.h>
#include <platform/camera/FakeFrameSource.h>

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace capturetest {

constexpr int kWaitMs = 15000;

// The camera screen as the view model sees it: it records what it was told.
class RecordingScreen : public ck::CameraInputViewViewModelDelegate {
public:
    void capturedPhotoPreviewComplete() override { ++completed; }
    void capturedPhotoFailed(const QString &message) override { failures << message; }

    int completed = 0;
    QStringList failures;
    std::vector<ck::CapturedImage> previews;

    ck::CameraInputViewViewModel::ImageView imageView()
    {
        return [this](const ck::CapturedImage &preview) { previews.push_back(preview); };
    }
};

// A view model on a started fake back camera, with a recording screen as its delegate.
struct StartedCamera {
    std::shared_ptr<platform::FakeFrameSource> camera = platform::FakeCaptureDeviceProvider::installBackCamera();
    RecordingScreen screen;
    std::unique_ptr<ck::CameraInputViewViewModel> viewModel = std::make_unique<ck::CameraInputViewViewModel>();

    StartedCamera()
    {
        viewModel->setDelegate(&screen);
        bool started = false;
        viewModel->startSession(std::nullopt, [&](bool success, auto) { started = success; });
        EXPECT_TRUE(started);
        EXPECT_TRUE(QTest::qWaitFor([&] { return camera->isConnected(); }, kWaitMs));
    }
    ~StartedCamera()
    {
        viewModel.reset();
        platform::CaptureDeviceProvider::install(nullptr);
    }

    // Takes photos through the shutter until `count` were kept.
    void takePhotos(int count)
    {
        // One at a time: a shutter pressed while a capture is under way takes nothing.
        for (int i = 0; i < count; ++i) {
            const int before = screen.completed;
            viewModel->captureStillImage(screen.imageView());
            EXPECT_TRUE(QTest::qWaitFor([&] { return screen.completed == before + 1; }, kWaitMs));
        }
    }
};

} // namespace capturetest
