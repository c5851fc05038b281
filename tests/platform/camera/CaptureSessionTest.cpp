/*
 * Drives a capture session against a fake camera and checks that each picture asked for is
 * answered once, with a JPEG or with an error. The fixture installs the fake as the provider's
 * back camera, and a session gets its input and output before it is started on a serial queue.
 * Answers may come on other threads, so tests poll a locked record while the event loop runs.
 * Further tests cover refused inputs and outputs, the choice of default camera, and reading
 * pictures from files.
 */
#include "platform/camera/CaptureDeviceProvider.h"
#include "platform/camera/CaptureSession.h"
#include "platform/camera/FakeCaptureDeviceProvider.h"
#include "platform/camera/FakeFrameSource.h"
#include "platform/camera/ImageFileSource.h"
#include "platform/camera/QtCameraProvider.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/photos/ImageDecoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <list>
#include <mutex>

using namespace platform;

namespace capturesessiontest {

// An upper bound in milliseconds, not a delay: each wait ends as soon as its condition holds.
constexpr int kWaitMs = 10000;

// What a capture completion received, from whichever thread it ran on.
struct Still {
    // Guards the fields below. Tests read jpeg and error without it, but only after callCount()
    // has returned 1: the completion writes all three under one lock, so a count of 1 means the
    // other two are in place.
    std::mutex mutex;
    int calls = 0;
    std::optional<QByteArray> jpeg;
    std::optional<CameraError> error;

    // The returned function holds a bare pointer to this record, so the record must stay alive and
    // in place until the session can no longer call it.
    FrameSource::StillCompletion completion()
    {
        return [this](std::optional<QByteArray> bytes, std::optional<CameraError> failure) {
            std::lock_guard lock(mutex);
            // Counted rather than flagged, so that a second answer to the same picture shows up as
            // 2.
            ++calls;
            jpeg = std::move(bytes);
            error = std::move(failure);
        };
    }
    int callCount()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
};

class CaptureSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        camera = FakeCaptureDeviceProvider::installBackCamera();
        // One operation at a time makes this a serial queue, so starts run in the order they were
        // added.
        queue.setMaxConcurrentOperationCount(1);
    }
    // Takes the fake out of the process-wide provider, so that it does not carry over into later
    // tests. The fixture's members are destroyed only after this.
    void TearDown() override { CaptureDeviceProvider::install(nullptr); }

    // A session on the back camera with a JPEG output, started on a serial queue as the camera
    // screens start theirs.
    void startSession()
    {
        // The input and the output are added before the start, and the start runs on the queue.
        // The helper returns only once the video connection is up, since a capture without one
        // fails at once.
        const auto device = CaptureDeviceProvider::defaultDevice(CaptureDevicePosition::Back);
        ASSERT_TRUE(device);
        CameraError error;
        ASSERT_TRUE(session.addInput(*device, &error)) << qPrintable(error.message);
        ASSERT_TRUE(session.addStillImageOutput({{kVideoCodecKey, kVideoCodecJPEG}}));
        queue.addOperation([this] { session.startRunning(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.hasVideoConnection(); }, kWaitMs));
    }

    // A picture's record, kept by the fixture: a test that fails with a picture still held returns
    // at once, and the session (or the camera) fails that picture as it goes, after the test's own
    // locals have gone. The records are made before, and so outlive, the session and the camera.
    Still &still() { return stills.emplace_back(); }

    // A list keeps the references given out by still() valid as more records are added. Its
    // elements are also never moved, which the mutex inside them would not allow.
    std::list<Still> stills;
    std::shared_ptr<FakeFrameSource> camera;
    CaptureSession session;
    // Declared last and so destroyed first, before the session that its operations refer to.
    OperationQueue queue{QStringLiteral("sessionQueue")};
};

TEST_F(CaptureSessionTest, TakesJpegPicturesInTheSensorsOrientationAndFeedsThePreview)
{
    QVideoSink *preview = session.previewSink();
    startSession();
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->videoFrame().isValid(); }, kWaitMs));

    // Both pictures are asked for before either is answered, so the session has to keep two
    // pending completions apart.
    Still &first = still(), &second = still();
    session.captureStillImage(first.completion());
    session.captureStillImage(second.completion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.callCount() == 1 && second.callCount() == 1; }, kWaitMs));
    ASSERT_TRUE(first.jpeg && second.jpeg);
    const auto picture = ImageDecoder::decode(*first.jpeg);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(1280, 720));
    EXPECT_NE(*first.jpeg, *second.jpeg) << "each picture is a picture of its own";

    // The preset changes while the session runs and applies to the next picture, with no restart.
    session.setSessionPreset(QStringLiteral("640x480"));
    Still &small = still();
    session.captureStillImage(small.completion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return small.callCount() == 1; }, kWaitMs));
    ASSERT_TRUE(small.jpeg);
    const auto smallPicture = ImageDecoder::decode(*small.jpeg);
    ASSERT_TRUE(smallPicture);
    EXPECT_EQ(smallPicture->size(), QSize(640, 480));

    session.stopRunning();
    EXPECT_FALSE(session.hasVideoConnection());
    Still &stopped = still();
    session.captureStillImage(stopped.completion());
    // There is no wait here: with the session stopped, the completion has already run when
    // captureStillImage() returns.
    ASSERT_EQ(stopped.callCount(), 1);
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->kind, CameraError::Kind::NotConnected);
}

TEST_F(CaptureSessionTest, ACameraThatGoesAwayMidPictureFailsThatPictureOnce)
{
    startSession();
    // The fake now keeps pictures back, which leaves a request pending for as long as the test
    // needs.
    camera->setHoldsStills(true);
    Still &held = still();
    session.captureStillImage(held.completion());
    EXPECT_EQ(camera->heldStills(), 1);
    EXPECT_EQ(held.callCount(), 0);

    // The loss is reported before disappear() returns, so the count can be checked at once. The
    // error is DeviceGone, distinct from the CaptureFailed of a session that was stopped.
    camera->disappear();
    ASSERT_EQ(held.callCount(), 1);
    EXPECT_FALSE(held.jpeg);
    ASSERT_TRUE(held.error);
    EXPECT_EQ(held.error->kind, CameraError::Kind::DeviceGone);
    EXPECT_FALSE(session.hasVideoConnection());
    EXPECT_FALSE(CaptureDeviceProvider::defaultDevice(CaptureDevicePosition::Back)) << "a camera that went is not listed";

    Still &after = still();
    session.captureStillImage(after.completion());
    EXPECT_EQ(after.callCount(), 1);
    EXPECT_TRUE(after.error);
    // Letting go of held pictures must not answer the failed one again, so its count stays at 1.
    camera->setHoldsStills(false);
    EXPECT_EQ(held.callCount(), 1);
}

// A camera that keeps a picture to itself: the session fails it when it stops, or once the time
// limit has passed, each picture once; what the camera hands over later is dropped.
TEST_F(CaptureSessionTest, APictureTheCameraDoesNotHandOverFailsOnStopOrAfterTheTimeLimit)
{
    startSession();
    camera->setHoldsStills(true);
    Still &untilStopped = still();
    session.captureStillImage(untilStopped.completion());
    EXPECT_EQ(camera->heldStills(), 1);
    // A picture pending at the stop fails with CaptureFailed, while one asked for after a stop
    // fails with NotConnected.
    session.stopRunning();
    ASSERT_EQ(untilStopped.callCount(), 1);
    EXPECT_FALSE(untilStopped.jpeg);
    ASSERT_TRUE(untilStopped.error);
    EXPECT_EQ(untilStopped.error->kind, CameraError::Kind::CaptureFailed);

    queue.addOperation([this] { session.startRunning(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.hasVideoConnection(); }, kWaitMs));
    Still &unanswered = still();
    session.captureStillImage(unanswered.completion());
    // Two, because the camera still holds the first picture even though the session has already
    // failed it.
    EXPECT_EQ(camera->heldStills(), 2);
    // Nothing but the session's own time limit can end this wait, so twice that limit is added to
    // the usual bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unanswered.callCount() == 1; }, kWaitMs + 2 * int(CaptureSession::kStillImageTimeout.count())));
    EXPECT_FALSE(unanswered.jpeg);
    ASSERT_TRUE(unanswered.error);
    EXPECT_EQ(unanswered.error->kind, CameraError::Kind::CaptureFailed);

    camera->setHoldsStills(false);
    // Both held pictures are now really taken, so late answers do exist for the session to drop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return camera->stillsTaken() == 2; }, kWaitMs));
    // The camera's late answers come on a queue of their own; another picture after them is answered.
    Still &answered = still();
    session.captureStillImage(answered.completion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.callCount() == 1; }, kWaitMs));
    EXPECT_TRUE(answered.jpeg);
    EXPECT_EQ(untilStopped.callCount(), 1);
    EXPECT_EQ(unanswered.callCount(), 1);
}

TEST_F(CaptureSessionTest, InputsAndOutputsThatCannotBeAdded)
{
    // The refusal text must reach the caller unchanged through addInput(), and the refused camera
    // must not remain as the session's input.
    camera->setRefusal(QStringLiteral("Kameraet brukes av et annet program"));
    CameraError error;
    EXPECT_FALSE(session.addInput(camera->device(), &error));
    EXPECT_EQ(error.kind, CameraError::Kind::InputRefused);
    EXPECT_EQ(error.message, QStringLiteral("Kameraet brukes av et annet program"));
    EXPECT_FALSE(session.inputDevice());

    // Both an unsupported codec and settings without a codec are turned down. No input is needed
    // for the JPEG output that follows to be accepted.
    EXPECT_FALSE(session.canAddStillImageOutput({{kVideoCodecKey, QStringLiteral("hevc")}}));
    EXPECT_FALSE(session.canAddStillImageOutput({}));
    EXPECT_TRUE(session.addStillImageOutput({{kVideoCodecKey, kVideoCodecJPEG}}));
    EXPECT_FALSE(session.canAddStillImageOutput({{kVideoCodecKey, kVideoCodecJPEG}})) << "one still-image output";

    // A camera of the machine that is not there cannot be opened.
    QtCameraProvider machine;
    // Making a source for an absent device still gives an object; the failure comes when it is
    // opened.
    const CaptureDevice absent{QStringLiteral("/dev/video-ingen"), QStringLiteral("Ingen"), CaptureDevicePosition::Back, true};
    EXPECT_FALSE(machine.devices().contains(absent));
    EXPECT_FALSE(machine.makeSource(absent)->open(&error));
    EXPECT_EQ(error.kind, CameraError::Kind::InputRefused);
}

TEST_F(CaptureSessionTest, TheDefaultCameraFacesTheWayAskedOrDoesNotSay)
{
    auto front = std::make_shared<FakeFrameSource>(CaptureDevice{"front", "Foran", CaptureDevicePosition::Front, true});
    auto desk = std::make_shared<FakeFrameSource>(CaptureDevice{"desk", "Skrivebord", CaptureDevicePosition::Unspecified, true});
    // Replaces the provider that SetUp() installed. With no back camera present, the one of
    // unspecified position is chosen, never the front one.
    CaptureDeviceProvider::install(std::make_shared<FakeCaptureDeviceProvider>(std::vector{front, desk}));
    EXPECT_EQ(CaptureDeviceProvider::defaultDevice(CaptureDevicePosition::Front)->uniqueID, "front");
    EXPECT_EQ(CaptureDeviceProvider::defaultDevice(CaptureDevicePosition::Back)->uniqueID, "desk");

    // With only a front camera left, asking for a back one gives nothing rather than a camera
    // facing the wrong way.
    CaptureDeviceProvider::install(std::make_shared<FakeCaptureDeviceProvider>(std::vector{front}));
    EXPECT_FALSE(CaptureDeviceProvider::defaultDevice(CaptureDevicePosition::Back));
}

TEST(ImageFileSource, ReadsPicturesAndRefusesOtherFiles)
{
    QTemporaryDir folder;
    const QImage drawn = FakeFrameSource::drawFrame(QSize(64, 48), 3);
    ASSERT_TRUE(drawn.save(folder.filePath("bil.png")));
    // The name says JPEG but the bytes are plain text, so the refusal has to come from the
    // content, not the extension.
    QFile text(folder.filePath("notat.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("ikke et bilde");
    // Closing writes out the buffered text, so that the reader below sees it.
    text.close();

    const auto picture = ImageFileSource::picture(folder.filePath("bil.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(64, 48));
    PhotoError error;
    EXPECT_FALSE(ImageFileSource::picture(folder.filePath("notat.jpg"), &error));
    EXPECT_EQ(error.kind, PhotoError::Kind::NotAnImage);
    EXPECT_FALSE(error.message.isEmpty());
}

} // namespace capturesessiontest
