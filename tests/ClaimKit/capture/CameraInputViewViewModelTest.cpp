/*
 * Drives the camera's view model against a fake camera and follows a photo from session start
 * through the shutter to the kept image and the screen that is told about it. Tests that need a
 * device provider put it in place before the session starts, and the view model reaches the camera
 * through it. Results can arrive later, so the tests wait for them, or post a marker on the main
 * queue to show that nothing more came. A recording log lets a failure be checked both as logged
 * and as told to the customer. Choosing a picture file and the drawn shapes are covered as well.
 */
#include "CaptureTestSupport.h"
#include "../core/RecordingLogOutput.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/photos/ImageDecoder.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

using namespace ck;
using namespace capturetest;
using platform::DeviceOrientation;

namespace camerainputviewviewmodeltest {

// Gives each test its own recording log. The outputs belong to the logger and not to the fixture,
// so they are removed again afterwards.
class CameraInputViewViewModelTest : public testing::Test {
protected:
    void SetUp() override { log = RecordingLogOutput::install(); }
    void TearDown() override { Logger::removeAllOutputsForTesting(); }

    // The tests that loop over failures install a new one for each case, so exact comparisons see
    // that case's messages alone.
    std::shared_ptr<RecordingLogOutput> log;
};

// Encodes in memory, so a test can cut bytes off the end to make a damaged picture. The buffer
// writes into the array through a pointer, so the array is declared first and outlives it.
QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

TEST_F(CameraInputViewViewModelTest, StartsTheBackCameraWithTheDefaultsAndFinishesBeforeItRuns)
{
    auto camera = platform::FakeCaptureDeviceProvider::installBackCamera();
    CameraInputViewViewModel viewModel;
    EXPECT_EQ(viewModel.sessionQueue().name(), QStringLiteral("sessionQueue"));
    // One operation at a time keeps work on the session in the order it was queued.
    EXPECT_EQ(viewModel.sessionQueue().maxConcurrentOperationCount(), 1);
    EXPECT_FALSE(viewModel.previewLayer());
    EXPECT_FALSE(viewModel.settings());

    // The start waits on the session's queue, held back here: the completion comes first.
    viewModel.sessionQueue().setSuspended(true);
    // Unset means the completion has not been called, which a plain false could not tell from a
    // failed start.
    std::optional<bool> started;
    viewModel.startSession(std::nullopt, [&](bool success, std::optional<CameraInputHandlerError> error) {
        started = success;
        EXPECT_FALSE(error);
    });
    // Nothing has waited since the call, so the completion came before startSession returned.
    // Success therefore means the set-up worked, not that the camera is running.
    ASSERT_EQ(started, true);
    EXPECT_FALSE(camera->isRunning());
    // Passing no settings stores the defaults, spelled out in the two checks that follow.
    EXPECT_EQ(viewModel.settings(), CameraInputSettings{});
    EXPECT_EQ(viewModel.settings()->captureDevicePosition, platform::CaptureDevicePosition::Back);
    EXPECT_EQ(viewModel.settings()->captureSessionPreset, QStringLiteral("1280x720"));
    ASSERT_TRUE(viewModel.previewLayer());
    // Lets the start that was held back run. It has to come after the check that the camera is
    // still idle.
    viewModel.sessionQueue().setSuspended(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return camera->isRunning(); }, kWaitMs));
    // The first frame may come later than the running state, so it gets a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewModel.previewLayer()->videoFrame().isValid(); }, kWaitMs));

    viewModel.stopSession();
    // Checked without a wait, so the camera has to be stopped by the time stopSession returns.
    EXPECT_FALSE(camera->isRunning());
    platform::CaptureDeviceProvider::install(nullptr);
}

TEST_F(CameraInputViewViewModelTest, SessionSetUpFailuresNameTheirCause)
{
    struct Case {
        const char *name;
        bool noCamera;
        std::optional<QString> refusal;
        QString codec;
        CameraInputHandlerError::Case kind;
        QString description;
        QString debugLine;
    };
    // The cases fail at successive stages: finding a camera, attaching it as input, adding the
    // output. Each one passes the stages before its own.
    const Case cases[] = {
        {"no camera", true, {}, "jpeg", CameraInputHandlerError::Case::CameraInitializationError,
         "Initialization of a camera for position back failed with message: nil", {}},
        {"input refused", false, QStringLiteral("Kameraet er opptatt"), "jpeg", CameraInputHandlerError::Case::CreateCameraInputError,
         "Attaching Testkamera [fake-back] to current session failed with message: Kameraet er opptatt", {}},
        {"output refused", false, {}, "hevc", CameraInputHandlerError::Case::AddOutputError,
         "Unable to add output to <CaptureSession preset=1280x720 input=Testkamera [fake-back]> with message: nil",
         "No AVCaptureStillImageoutput to work with"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log = RecordingLogOutput::install();
        auto provider = std::make_shared<platform::FakeCaptureDeviceProvider>();
        // A default provider comes with one camera, and an empty list of sources gives none, so
        // there is no camera to set a refusal on in this branch.
        if (c.noCamera) {
            provider = std::make_shared<platform::FakeCaptureDeviceProvider>(std::vector<std::shared_ptr<platform::FakeFrameSource>>{});
        } else {
            // For the "hevc" case the refusal is empty, so the input is accepted and the set-up
            // gets as far as the output.
            provider->camera()->setRefusal(c.refusal);
        }
        platform::CaptureDeviceProvider::install(provider);

        CameraInputViewViewModel viewModel;
        CameraInputSettings settings;
        settings.outputSettings[platform::kVideoCodecKey] = c.codec;
        std::optional<CameraInputHandlerError> failure;
        bool called = false;
        viewModel.startSession(settings, [&](bool success, std::optional<CameraInputHandlerError> error) {
            called = true;
            EXPECT_FALSE(success);
            failure = error;
        });
        // Stops here if the completion was not called or gave no error, since the lines below
        // dereference it.
        ASSERT_TRUE(called && failure);
        EXPECT_EQ(failure->kind(), c.kind);
        EXPECT_EQ(failure->code(), int(c.kind));
        EXPECT_EQ(failure->description(), c.description);
        // Comparing the whole list also shows that the failure was logged once.
        EXPECT_EQ(log->messages(LogLevel::Error), QStringList{c.description});
        if (!c.debugLine.isEmpty()) {
            EXPECT_TRUE(log->messages(LogLevel::Debug).contains(c.debugLine));
        }
        // With the output refused, the input is already attached and the preview exists. The two
        // earlier failures leave none.
        EXPECT_EQ(viewModel.previewLayer() != nullptr, c.kind == CameraInputHandlerError::Case::AddOutputError);
        // A failed set-up must not leave a start waiting on the queue.
        EXPECT_EQ(viewModel.sessionQueue().operationCount(), 0) << "nothing runs on the session's queue";
    }
    EXPECT_EQ(CameraInputHandlerError::domain(), QStringLiteral("ClaimKit.CameraInputHandlerError"));
    platform::CaptureDeviceProvider::install(nullptr);
}

TEST_F(CameraInputViewViewModelTest, KeepsPhotosTurnedAsTheDeviceWasHeldAndShowsThemForAPhoneHeldUpright)
{
    StartedCamera started;
    struct Case {
        DeviceOrientation device;
        ImageOrientation kept;
    };
    // The four upright and sideways positions each have their own orientation. Lying face up or
    // unknown gives no direction to turn to, so the photo is kept as Up.
    const Case cases[] = {
        {DeviceOrientation::Portrait, ImageOrientation::Right},
        {DeviceOrientation::PortraitUpsideDown, ImageOrientation::Left},
        {DeviceOrientation::LandscapeRight, ImageOrientation::Down},
        {DeviceOrientation::LandscapeLeft, ImageOrientation::Up},
        {DeviceOrientation::FaceUp, ImageOrientation::Up},
        {DeviceOrientation::Unknown, ImageOrientation::Up},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.device));
        // Set before the shutter, because the photo is kept according to how the device is held
        // when it is taken.
        started.camera->setDeviceOrientation(c.device);
        started.takePhotos(1);
        // New photos go to the end of the list, so the last one belongs to this case.
        const CapturedImage &kept = started.viewModel->capturedImages().back();
        EXPECT_EQ(kept.orientation, c.kept);
        // The pixels stay as they came, 1280 by 720 in every position. The turn is recorded beside
        // them and applied by orientedImage.
        EXPECT_EQ(kept.bitmap.size(), QSize(1280, 720)) << "the sensor's picture";
        // The preview stays at Right however the device is held, so a photo kept as Up is still
        // shown as Right.
        EXPECT_EQ(started.screen.previews.back().orientation, ImageOrientation::Right);
    }
    // The upright photo is the sensor's picture a quarter turn clockwise.
    EXPECT_EQ(started.viewModel->capturedImages().front().orientedImage().size(), QSize(720, 1280));
    EXPECT_EQ(started.viewModel->capturedImages().size(), std::size(cases));
    EXPECT_TRUE(started.screen.failures.isEmpty());

    started.viewModel->rejectCurrentPhoto();
    EXPECT_EQ(started.viewModel->capturedImages().size(), std::size(cases) - 1);
    // The first photo, taken in portrait, is still in front, so the one removed came from the
    // other end.
    EXPECT_EQ(started.viewModel->capturedImages().front().orientation, ImageOrientation::Right) << "the last one goes";
}

TEST_F(CameraInputViewViewModelTest, AShutterWithoutAPhotoKeepsNothingAndTellsTheCustomer)
{
    StartedCamera started;
    // One good photo first, so the failures can be shown to leave both the list and the completed
    // count at one.
    started.takePhotos(1);

    const QByteArray jpeg = jpegOf(platform::FakeFrameSource::drawFrame(QSize(320, 180), 1));
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString logged;
        QString told;
    };
    // The order matters: the third case takes the camera away, and the fourth finds it gone and so
    // has nothing to arrange.
    const Case cases[] = {
        {"a truncated picture", [&] { started.camera->setNextStill(jpeg.left(jpeg.size() / 2)); },
         "Unable to convert data to image", "Bildet kunne ikke tas. Prøv igjen."},
        {"not a picture at all", [&] { started.camera->setNextStill("<html>"); },
         "Unable to convert data to image", "Bildet kunne ikke tas. Prøv igjen."},
        {"the camera goes away mid-picture",
         [&] {
             // Holding the still keeps the capture open. The timer fires once the event loop runs,
             // after the shutter has been pressed, so the camera goes away during the capture and
             // not before it.
             started.camera->setHoldsStills(true);
             QTimer::singleShot(0, [&] { started.camera->disappear(); });
         },
         "No valid sample buffer or error: Testkamera [fake-back] was disconnected",
         "Kameraet er ikke lenger tilgjengelig. Bildet ble ikke tatt."},
        {"no camera any more", [] {}, "Video connection failed for still image capture", "Bildet kunne ikke tas. Prøv igjen."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log = RecordingLogOutput::install();
        // Has to be empty before the shutter, as the wait below ends at the first failure it
        // finds.
        started.screen.failures.clear();
        c.arrange();
        started.viewModel->captureStillImage(started.screen.imageView());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !started.screen.failures.isEmpty(); }, kWaitMs));
        EXPECT_EQ(started.screen.failures, QStringList{c.told});
        // The log names the technical cause, while the customer gets a sentence of their own. A
        // truncated picture and one that is no picture read the same in both.
        EXPECT_EQ(log->messages(LogLevel::Error), QStringList{c.logged});
        EXPECT_EQ(started.viewModel->capturedImages().size(), 1u);
        EXPECT_EQ(started.screen.completed, 1);
    }
}

TEST_F(CameraInputViewViewModelTest, AShutterPressedWhileACaptureIsUnderWayTakesNothing)
{
    StartedCamera started;
    // With stills held back, the first capture is still open when the second press comes.
    started.camera->setHoldsStills(true);
    started.viewModel->captureStillImage(started.screen.imageView());
    started.viewModel->captureStillImage(started.screen.imageView());
    // Two presses leave one still waiting, so the second did not reach the camera.
    EXPECT_EQ(started.camera->heldStills(), 1);
    started.camera->setHoldsStills(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.screen.completed == 1; }, kWaitMs));
    // Whatever else the camera might post comes before the marker.
    bool marker = false;
    // The main queue runs its work in order, so once the marker is set, earlier posts have run
    // too. Without it, a late second photo could arrive after the checks and go unnoticed.
    platform::MainQueue::async([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
    EXPECT_EQ(started.screen.completed, 1);
    EXPECT_EQ(started.viewModel->capturedImages().size(), 1u);
    EXPECT_EQ(started.screen.previews.size(), 1u);
    // Once the photo is in, the shutter takes the next one.
    started.takePhotos(1);
    // The block ends with the capture: a press afterwards counts again.
    EXPECT_EQ(started.viewModel->capturedImages().size(), 2u);
}

TEST_F(CameraInputViewViewModelTest, APhotoThatArrivesAfterTheScreenClosedIsDropped)
{
    StartedCamera started;
    started.camera->setHoldsStills(true);
    started.viewModel->captureStillImage(started.screen.imageView());
    ASSERT_EQ(started.camera->heldStills(), 1);
    // Destroys the view model while its still is pending. The recording screen lives on in the
    // fixture object, so it would notice if the late photo were still delivered.
    started.viewModel.reset();
    // The camera answers now, for nobody; whatever the answer posts, the marker comes after it.
    started.camera->setHoldsStills(false);
    bool marker = false;
    platform::MainQueue::async([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
    // Neither a completion nor a preview reaches the screen, even though the camera did answer.
    EXPECT_EQ(started.screen.completed, 0);
    EXPECT_TRUE(started.screen.previews.empty());
}

TEST_F(CameraInputViewViewModelTest, WithoutACameraTheCustomerChoosesAPictureFile)
{
    platform::CaptureDeviceProvider::install(
        std::make_shared<platform::FakeCaptureDeviceProvider>(std::vector<std::shared_ptr<platform::FakeFrameSource>>{}));
    QTemporaryDir folder;
    ASSERT_TRUE(platform::FakeFrameSource::drawFrame(QSize(90, 160), 2).save(folder.filePath("skade.png")));
    QFile text(folder.filePath("skade.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // A picture's file name with plain text inside: the content decides, not the extension.
    text.write("ikke et bilde");
    // Closed before it is used, so the text is on disk when the view model reads the file.
    text.close();
    QFile truncated(folder.filePath("kuttet.jpg"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    const QByteArray jpeg = jpegOf(platform::FakeFrameSource::drawFrame(QSize(320, 180), 2));
    // Losing the last 40 bytes leaves the start of the JPEG intact. The file is still recognised
    // as a picture, which sets Damaged apart from NotAnImage.
    truncated.write(jpeg.left(jpeg.size() - 40));
    truncated.close();

    RecordingScreen screen;
    CameraInputViewViewModel viewModel;
    viewModel.setDelegate(&screen);
    // Starts as true, so false afterwards proves that the completion ran and reported failure.
    bool started = true;
    viewModel.startSession(std::nullopt, [&](bool success, auto) { started = success; });
    EXPECT_FALSE(started);

    struct Case {
        QString file;
        std::optional<platform::PhotoError::Kind> error;
    };
    // "mangler.png" is not created above, which makes it the unreadable file.
    const Case cases[] = {
        {"skade.png", std::nullopt},
        {"skade.jpg", platform::PhotoError::Kind::NotAnImage},
        {"kuttet.jpg", platform::PhotoError::Kind::Damaged},
        {"mangler.png", platform::PhotoError::Kind::Unreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.file));
        // The outer optional tells whether the completion came, and the inner one whether it
        // carried an error. A flat optional could not tell success from still waiting.
        std::optional<std::optional<platform::PhotoError>> outcome;
        viewModel.addImageFromFile(folder.filePath(c.file), screen.imageView(), [&](auto error) { outcome = error; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
        EXPECT_EQ(outcome->has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ((*outcome)->kind, *c.error);
            EXPECT_FALSE((*outcome)->message.isEmpty()) << "the customer is told why";
        }
    }
    // Of the four files one was kept; a file that fails adds nothing to the list.
    ASSERT_EQ(viewModel.capturedImages().size(), 1u);
    EXPECT_EQ(viewModel.capturedImages()[0].orientation, ImageOrientation::Up);
    // Kept as Up, so the picture's own 90 by 160 comes back without a quarter turn.
    EXPECT_EQ(viewModel.capturedImages()[0].orientedImage().size(), QSize(90, 160));
    EXPECT_EQ(screen.completed, 1);
    platform::CaptureDeviceProvider::install(nullptr);
}

TEST(CameraDrawings, ShutterButtonAndPhotoFrame)
{
    // The radius follows the width: 80 / 2 = 40. Around the centre (40, 30) the ring therefore
    // reaches from -10 to 70 in height and extends past the 60 high area at top and bottom.
    const auto button = CameraInputViewViewModel::drawTakePhotoButton(QSizeF(80, 60));
    ASSERT_EQ(button.size(), 2u);
    const CaptureShape &ring = button[0];
    const CaptureShape &disc = button[1];
    EXPECT_EQ(ring.path.boundingRect(), QRectF(0, -10, 80, 80)) << "radius 40 about (40, 30)";
    // The disc is 5 smaller in radius than the ring: 40 - 35 = 5 from the left and 30 - 35 = -5 at
    // the top.
    EXPECT_EQ(disc.path.boundingRect(), QRectF(5, -5, 70, 70)) << "radius 35 about (40, 30)";
    EXPECT_EQ(ring.strokeColor, QColor(Qt::white));
    EXPECT_EQ(ring.fillColor, QColor(Qt::transparent));
    EXPECT_EQ(ring.lineWidth, 6.0);
    EXPECT_EQ(disc.fillColor, QColor(Qt::white));
    EXPECT_EQ(disc.strokeColor, QColor(Qt::transparent));
    // The disc is filled without an outline, so its line width is left unset and not set to zero.
    EXPECT_FALSE(disc.lineWidth);

    const auto frame = CameraInputViewViewModel::drawPhotoContentFrame(QSizeF(300, 200));
    ASSERT_EQ(frame.size(), 1u);
    // The frame's path runs along the very edge of the given size, with no inset for the line.
    EXPECT_EQ(frame[0].path.boundingRect(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(frame[0].strokeColor, QColor(QStringLiteral("#fdd274")));
    EXPECT_EQ(frame[0].lineWidth, 1.0);
    EXPECT_EQ(frame[0].fillColor, QColor(Qt::transparent));
}

} // namespace camerainputviewviewmodeltest
