#include "CameraScreenSupport.h"
#include "../chat/ChatScreenDriver.h"
#include "../../core/SandboxFixture.h"

#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/camera/CameraInputDamageReportViewController.h"
#include "ClaimKit/ui/camera/CameraInputDamagedCarViewController.h"
#include "ClaimKit/ui/camera/CameraPreviewView.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "Screenshots.h"

#include <platform/camera/FakeCaptureDeviceProvider.h>
#include <platform/camera/FakeFrameSource.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/photos/PhotoLibrary.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace ck;
using namespace cameraui;

namespace camerascreenstest {

// The car of the claim, with what the damaged-car upload describes it by.
std::shared_ptr<CIRisc> describedCar()
{
    auto risc = chatui::carRisc();
    risc->setValue(QStringLiteral("make"), QStringLiteral("Volvo"));
    risc->setValue(QStringLiteral("model"), QStringLiteral("V70"));
    risc->setValue(QStringLiteral("firstRegisteredYear"), QStringLiteral("2012"));
    return risc;
}

// The fake back camera for the screens, and a photo library of the test's own.
struct CameraAndLibrary {
    CameraAndLibrary() : camera(platform::FakeCaptureDeviceProvider::installBackCamera()) {}
    ~CameraAndLibrary() { platform::CaptureDeviceProvider::install(nullptr); }

    // Loads the screen's view (starting its camera) and points its view model at the test library.
    void attach(CameraInputViewController &screen)
    {
        screen.view();
        screen.cameraInputViewViewModel()->setPhotoLibrary(library);
    }

    std::shared_ptr<platform::FakeFrameSource> camera;
    QTemporaryDir folder;
    std::shared_ptr<platform::PhotoLibrary> library = std::make_shared<platform::PhotoLibrary>(folder.path() + "/Photos");
};

bool reviewing(const CameraInputViewController &screen)
{
    return screen.photoPreviewView()->isVisible() && screen.acceptPhotoButton()->isEnabled();
}

// Waits until what the main queue holds now has run.
bool afterWhatIsPosted(PresentingWindow &phone)
{
    const auto marker = std::make_shared<bool>(false);
    platform::MainQueue::async([marker] { *marker = true; });
    return phone.waitFor([&] { return *marker; });
}

// Two events: the question whose button opens the damaged-car camera, and the thanks after it.
class CameraStepStore final : public DefaultChatEventStoreType {
public:
    CameraStepStore()
    {
        auto question = std::make_shared<ChatEvent>();
        question->id = QStringLiteral("q1");
        question->messageLines = {QStringLiteral("Ta et bilde av skaden på bilen.")};
        question->contentIdentifier = QStringLiteral("SMSContentView");
        question->actionIds = QStringList{QStringLiteral("q1-a1")};
        auto camera = modalEvent(QStringLiteral("q2"), CameraInputDamagedCarViewController::storyboardName);
        camera->continuingEventId = QStringLiteral("q3");
        auto thanks = std::make_shared<ChatEvent>();
        thanks->id = QStringLiteral("q3");
        thanks->messageLines = {QStringLiteral("Takk for bildet.")};
        thanks->contentIdentifier = QStringLiteral("SMSContentView");
        events = {question, camera, thanks};
        actions = {std::make_shared<ButtonInputAction>(QStringLiteral("q1-a1"), QStringLiteral("Ta bilde"), QStringLiteral("q2"),
                                                       true, nullptr, std::any(), true, QVariant())};
    }
};

// The customer answers the chat's question with the camera: the photo from the fake camera is
// uploaded (demo mode here), saved, and the chat goes on; the saved photo reads back by the
// identifier the reporter keeps for the claim's archive.
TEST(CameraScreens, TheChatOpensTheDamagedCarCameraAndGoesOnOnceThePhotoIsSaved)
{
    CameraAndLibrary camera;
    chatui::ChatScreenDriver chat(std::make_shared<CameraStepStore>(), QStringLiteral("camera-chat"));
    IncidentReporter::currentReporter().prepareForCreatingReport(describedCar());
    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a1")));
    CameraInputDamagedCarViewController *screen = nullptr;
    ASSERT_TRUE(chat.waitFor([&] {
        auto *navigation = qobject_cast<platform::NavigationController *>(chat.screen->presentedViewController());
        screen = navigation ? dynamic_cast<CameraInputDamagedCarViewController *>(navigation->viewControllers().front()) : nullptr;
        return screen && screen->isAppeared();
    }));
    camera.attach(*screen);
    ASSERT_TRUE(chat.waitFor([&] { return screen->previewView()->frameCount() > 0; })) << "the live picture shows";
    EXPECT_FALSE(screen->photoPreviewView()->isVisible());
    EXPECT_TRUE(screen->takePhotoButton()->isVisible());
    EXPECT_FALSE(screen->chooseImageFileButton()->isVisible());
    chat.shot(QStringLiteral("live"));

    // Using the photo before there is one does nothing.
    screen->acceptPhotoButtonTapped();
    EXPECT_EQ(screen->flow()->state(), OneClickPhotoFlow::State::Live);

    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return reviewing(*screen); }));
    EXPECT_EQ(screen->rejectPhotoButton()->text(), QStringLiteral("Ta nytt bilde"));
    EXPECT_EQ(screen->acceptPhotoButton()->text(), QStringLiteral("Bruk dette bilde"));
    chat.shot(QStringLiteral("review"));
    // "Ta nytt bilde" drops the photo; the next one is the one used.
    QTest::mouseClick(screen->rejectPhotoButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->photoPreviewView()->isVisible());
    EXPECT_TRUE(screen->cameraInputViewViewModel()->capturedImages().empty());
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return reviewing(*screen); }));
    const QImage taken = screen->cameraInputViewViewModel()->capturedImages().back().orientedImage();
    EXPECT_GT(taken.height(), taken.width()) << "kept upright, as the phone was held";

    QTest::mouseClick(screen->acceptPhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return chat.transcriptHas(QStringLiteral("bot: Takk for bildet.")); }))
        << qPrintable(chat.transcript().join('\n'));
    EXPECT_FALSE(chat.screen->presentedViewController());
    chat.settle();
    chat.shot(QStringLiteral("after"));

    const IncidentReporter &reporter = IncidentReporter::currentReporter();
    ASSERT_TRUE(reporter.occDamagedCarImage());
    EXPECT_EQ(camera.library->localIdentifiers(), QStringList{*reporter.occDamagedCarImage()}) << "one photo, saved once";
    const auto saved = camera.library->image(*reporter.occDamagedCarImage());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), taken.size());
}

class CameraScreensAgainstTheSandbox : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        IncidentReporter &reporter = IncidentReporter::currentReporter();
        reporter.prepareForCreatingReport(describedCar());
        reporter.createReportWithPreparedRisc(IncidentReport::GenericCI);
    }
    void refuseNextUpload(int status)
    {
        const auto result = testsupport::httpsFetch(
            sandbox.baseUrl() + QStringLiteral("/__sandbox/one-click-claim/next-answer?status=%1").arg(status),
            testsupport::SandboxProcess::caFile(), "PUT", R"({"feilmelding": "Bildet kunne ikke behandles"})");
        ASSERT_EQ(result.status, 200);
    }
    QStringList uploadPaths() const
    {
        QStringList paths;
        for (const auto &entry : backEndRequests()) {
            const QString path = entry.toObject().value("path").toString();
            if (path.contains("/one-click-claim/"))
                paths << path;
        }
        return paths;
    }

    CameraAndLibrary camera;
    PresentingWindow phone;
};

// The back end refuses the damage report's first upload: the customer is told and may try again;
// the second try goes to the claim and then to the archive, byte for byte the photo taken, and
// the photo is saved before the chat hears that the step is done.
TEST_F(CameraScreensAgainstTheSandbox, ARefusedUploadIsShownAndTheRetrySendsThePhotoToClaimAndArchive)
{
    auto *screen = phone.present<CameraInputDamageReportViewController>(
        modalEvent(QStringLiteral("occ-report"), CameraInputDamageReportViewController::storyboardName));
    camera.attach(*screen);
    ASSERT_TRUE(phone.waitFor([&] { return screen->isAppeared() && screen->previewView()->frameCount() > 0; }));
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return reviewing(*screen); }));
    const auto files = screen->cameraInputViewViewModel()->imageFiles();
    ASSERT_EQ(files.size(), 1u);

    refuseNextUpload(500);
    QTest::mouseClick(screen->acceptPhotoButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->acceptPhotoButton()->isEnabled());
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    ASSERT_TRUE(phone.waitFor([&] { return !alertText(*screen).isEmpty(); }));
    EXPECT_EQ(alertText(*screen), (QStringList{"Beklager", "Noe galt skjedde når vi skulle laste opp bildet.", "Prøv igjen", "Avbryt"}));
    EXPECT_TRUE(reviewing(*screen)) << "back at the photo, both buttons on";
    EXPECT_TRUE(phone.waitFor([&] { return !screen->activityIndicator()->isAnimating(); }));
    saveScreenshot(&phone.window, QStringLiteral("camera-damage-report-refused"));
    saveScreenshot(screen->presentedAlert(), QStringLiteral("camera-damage-report-refused-alert"));
    EXPECT_TRUE(phone.receiver.calls.isEmpty());
    EXPECT_TRUE(camera.library->localIdentifiers().isEmpty()) << "nothing saved for a photo the back end refused";

    sandbox.clearRequests();
    clickAlertButton(*screen, QStringLiteral("Prøv igjen"));
    ASSERT_TRUE(phone.waitFor([&] { return !phone.receiver.calls.isEmpty(); }));
    EXPECT_EQ(phone.receiver.calls, QStringList{QStringLiteral("completed occ-report")});
    EXPECT_FALSE(phone.receiver.stillPresented) << "the chat hears once the screen has gone";
    EXPECT_EQ(uploadPaths(), (QStringList{"/ip-web/skader/one-click-claim/claim-form", "/ip-web/skader/one-click-claim/claim-form"}));
    for (const auto &entry : backEndRequests()) {
        if (!entry.toObject().value("path").toString().contains("/one-click-claim/"))
            continue; // the CSRF token fetched before each upload
        const QJsonObject body = QJsonDocument::fromJson(entry.toObject().value("body").toString().toUtf8()).object();
        const QJsonArray parts = body.value("files").toArray();
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(QByteArray::fromBase64(parts[0].toObject().value("base64").toString().toLatin1()), files.front().data);
    }
    const auto identifier = IncidentReporter::currentReporter().occDamageReportImage();
    ASSERT_TRUE(identifier);
    EXPECT_TRUE(camera.library->image(*identifier).has_value());
}

// A quick second press of the shutter takes no second photo: after "Ta nytt bilde" and a new photo,
// the upload carries that photo alone, and only it is saved.
TEST_F(CameraScreensAgainstTheSandbox, AQuickSecondShutterPressSendsAndKeepsOnlyThePhotoUsed)
{
    auto *screen = phone.present<CameraInputDamagedCarViewController>(
        modalEvent(QStringLiteral("occ-car"), CameraInputDamagedCarViewController::storyboardName));
    camera.attach(*screen);
    ASSERT_TRUE(phone.waitFor([&] { return screen->isAppeared() && screen->previewView()->frameCount() > 0; }));
    // The camera takes its time with the first picture; the second press comes meanwhile.
    camera.camera->setHoldsStills(true);
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    camera.camera->setHoldsStills(false);
    ASSERT_TRUE(phone.waitFor([&] { return reviewing(*screen); }));
    // Whatever the camera still had to deliver has arrived once a marker posted after it has run.
    ASSERT_TRUE(afterWhatIsPosted(phone));
    QTest::mouseClick(screen->rejectPhotoButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->cameraInputViewViewModel()->capturedImages().empty());
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return reviewing(*screen); }));
    ASSERT_EQ(screen->cameraInputViewViewModel()->capturedImages().size(), 1u);
    const auto files = screen->cameraInputViewViewModel()->imageFiles();
    ASSERT_EQ(files.size(), 1u);

    QTest::mouseClick(screen->acceptPhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return !phone.receiver.calls.isEmpty(); }));
    EXPECT_EQ(phone.receiver.calls, QStringList{QStringLiteral("completed occ-car")});
    EXPECT_EQ(uploadPaths(), QStringList{"/ip-web/skader/one-click-claim/damaged-car"});
    for (const auto &entry : backEndRequests()) {
        if (!entry.toObject().value("path").toString().contains("/one-click-claim/"))
            continue;
        const QJsonObject body = QJsonDocument::fromJson(entry.toObject().value("body").toString().toUtf8()).object();
        const QJsonArray parts = body.value("files").toArray();
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(parts[0].toObject().value("filename").toString(), QStringLiteral("image-0.jpg"));
        EXPECT_EQ(QByteArray::fromBase64(parts[0].toObject().value("base64").toString().toLatin1()), files.front().data);
    }
    const auto identifier = IncidentReporter::currentReporter().occDamagedCarImage();
    ASSERT_TRUE(identifier);
    EXPECT_EQ(camera.library->localIdentifiers(), QStringList{*identifier}) << "only the photo used is saved";
}

// Closing while the upload runs: the chat rewinds at once, and the upload's late answer neither
// shows an alert nor hands the event back.
TEST_F(CameraScreensAgainstTheSandbox, ClosingDuringTheUploadCancelsAndIgnoresItsLateAnswer)
{
    auto *screen = phone.present<CameraInputDamagedCarViewController>(
        modalEvent(QStringLiteral("occ-car"), CameraInputDamagedCarViewController::storyboardName));
    camera.attach(*screen);
    ASSERT_TRUE(phone.waitFor([&] { return screen->isAppeared() && screen->previewView()->frameCount() > 0; }));
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return reviewing(*screen); }));
    QTest::mouseClick(screen->acceptPhotoButton(), Qt::LeftButton);
    screen->closeButtonItem()->trigger();
    EXPECT_EQ(phone.receiver.calls, QStringList{QStringLiteral("canceled")});
    ASSERT_TRUE(phone.waitFor([&] { return !phone.presented(); }));
    ASSERT_TRUE(phone.waitFor([&] { return !uploadPaths().isEmpty(); })) << "the upload under way runs to its end";
    // Its answer comes back on the main queue; a marker posted after it has run has seen it.
    ASSERT_TRUE(afterWhatIsPosted(phone));
    EXPECT_EQ(phone.receiver.calls, QStringList{QStringLiteral("canceled")});
    EXPECT_TRUE(camera.library->localIdentifiers().isEmpty()) << "a closed step saves nothing";
}

// The camera goes away while the shutter waits for its picture, and later the photo library
// cannot take the photo: each time the customer is told, and the step neither ends nor keeps a
// photo it has not saved.
TEST(CameraScreens, ACameraThatGoesAwayAndASaveThatFailsAreToldToTheCustomer)
{
    CameraAndLibrary camera;
    PresentingWindow phone;
    IncidentReporter::currentReporter().prepareForCreatingReport(describedCar());
    const auto earlierPhoto = IncidentReporter::currentReporter().occDamagedCarImage();
    auto *screen = phone.present<CameraInputDamagedCarViewController>(
        modalEvent(QStringLiteral("occ-car"), CameraInputDamagedCarViewController::storyboardName));
    screen->view();
    // A library whose folder cannot be made: a file stands where the folder would be.
    QFile blocker(camera.folder.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto unavailable = std::make_shared<platform::PhotoLibrary>(blocker.fileName() + QStringLiteral("/Photos"));
    screen->cameraInputViewViewModel()->setPhotoLibrary(unavailable);
    ASSERT_TRUE(phone.waitFor([&] { return screen->isAppeared() && screen->previewView()->frameCount() > 0; }));

    camera.camera->setHoldsStills(true);
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return camera.camera->heldStills() == 1; }));
    camera.camera->disappear();
    ASSERT_TRUE(phone.waitFor([&] { return !alertText(*screen).isEmpty(); }));
    EXPECT_EQ(alertText(*screen), (QStringList{"Beklager", "Kameraet er ikke lenger tilgjengelig. Bildet ble ikke tatt.", "OK"}));
    EXPECT_FALSE(screen->photoPreviewView()->isVisible());
    clickAlertButton(*screen, QStringLiteral("OK"));

    // A picture file in its place, used: uploaded (demo mode), but not saved.
    QFile picture(camera.folder.filePath(QStringLiteral("bil.png")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    platform::FakeFrameSource::drawFrame(QSize(640, 360), 2).save(&picture, "PNG");
    picture.close();
    screen->addImageFile(picture.fileName());
    ASSERT_TRUE(phone.waitFor([&] { return reviewing(*screen); }));
    QTest::mouseClick(screen->acceptPhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return !alertText(*screen).isEmpty(); }));
    EXPECT_EQ(alertText(*screen), (QStringList{"Beklager", "Noe galt skjedde når vi skulle lagre bildet.", "OK"}));
    EXPECT_TRUE(reviewing(*screen));
    EXPECT_TRUE(phone.receiver.calls.isEmpty());
    EXPECT_EQ(IncidentReporter::currentReporter().occDamagedCarImage(), earlierPhoto) << "no photo recorded for the claim";
}

} // namespace camerascreenstest

namespace camerascreenstest {

// The screen with its camera running, as the customer finds it.
CameraInputDamagedCarViewController *openCamera(PresentingWindow &phone, CameraAndLibrary &camera)
{
    IncidentReporter::currentReporter().prepareForCreatingReport(describedCar());
    auto *screen = phone.present<CameraInputDamagedCarViewController>(
        modalEvent(QStringLiteral("occ-car"), CameraInputDamagedCarViewController::storyboardName));
    camera.attach(*screen);
    EXPECT_TRUE(phone.waitFor([&] { return screen->isAppeared() && screen->previewView()->frameCount() > 0; }));
    return screen;
}

// The camera never hands over the picture: after a few seconds the customer is told, and the
// shutter takes the next photo.
TEST(CameraScreens, APictureTheCameraNeverHandsOverIsToldAndTheShutterWorksAgain)
{
    CameraAndLibrary camera;
    PresentingWindow phone;
    auto *screen = openCamera(phone, camera);
    camera.camera->setHoldsStills(true);
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_EQ(camera.camera->heldStills(), 1);
    ASSERT_TRUE(phone.waitFor([&] { return !alertText(*screen).isEmpty(); }));
    EXPECT_EQ(alertText(*screen), (QStringList{"Beklager", "Bildet kunne ikke tas. Prøv igjen.", "OK"}));
    EXPECT_FALSE(screen->photoPreviewView()->isVisible());
    saveScreenshot(&phone.window, QStringLiteral("camera-picture-not-handed-over"));
    saveScreenshot(screen->presentedAlert(), QStringLiteral("camera-picture-not-handed-over-alert"));
    clickAlertButton(*screen, QStringLiteral("OK"));

    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    EXPECT_EQ(camera.camera->heldStills(), 2) << "the shutter asks the camera again";
    camera.camera->setHoldsStills(false);
    ASSERT_TRUE(phone.waitFor([&] { return reviewing(*screen); }));
    // The first picture, handed over late, is dropped: once the camera has answered both, a marker
    // posted after that has seen them.
    ASSERT_TRUE(phone.waitFor([&] { return camera.camera->stillsTaken() == 2; }));
    ASSERT_TRUE(afterWhatIsPosted(phone));
    EXPECT_EQ(screen->cameraInputViewViewModel()->capturedImages().size(), 1u);
}

// While a photo is under review the shutter takes none: the customer judges the photo first.
TEST(CameraScreens, TheShutterTakesNoPhotoWhileOneIsUnderReview)
{
    CameraAndLibrary camera;
    PresentingWindow phone;
    auto *screen = openCamera(phone, camera);
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return reviewing(*screen); }));
    const auto underReview = screen->capturedPhotoView()->image();
    ASSERT_TRUE(underReview);

    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(afterWhatIsPosted(phone));
    EXPECT_EQ(camera.camera->stillsTaken(), 1);
    EXPECT_EQ(screen->cameraInputViewViewModel()->capturedImages().size(), 1u);
    EXPECT_TRUE(reviewing(*screen));
    EXPECT_EQ(screen->capturedPhotoView()->image()->cacheKey(), underReview->cacheKey());
    saveScreenshot(&phone.window, QStringLiteral("camera-shutter-during-review"));
}

} // namespace camerascreenstest

namespace camerascreenstest {

// The host that hands the framework its headers goes while the fresh token for the upload comes:
// nothing is sent, the log says why, and the customer is told and may try again.
TEST_F(CameraScreensAgainstTheSandbox, AnUploadWhoseHostWentWhileTheTokenCameSendsNothing)
{
    class LeavingHost final : public TestHost {
    public:
        void didUpdateCSRFToken(const QString &token) override
        {
            TestHost::didUpdateCSRFToken(token);
            ck::setFrameworkDelegate(nullptr);
        }
    };
    auto *screen = phone.present<CameraInputDamageReportViewController>(
        modalEvent(QStringLiteral("occ-report"), CameraInputDamageReportViewController::storyboardName));
    camera.attach(*screen);
    ASSERT_TRUE(phone.waitFor([&] { return screen->isAppeared() && screen->previewView()->frameCount() > 0; }));
    QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return reviewing(*screen); }));

    const auto leaving = std::make_shared<LeavingHost>();
    ck::setFrameworkDelegate(leaving);
    QTest::mouseClick(screen->acceptPhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return !alertText(*screen).isEmpty(); }));
    EXPECT_EQ(alertText(*screen), (QStringList{"Beklager", "Noe galt skjedde når vi skulle laste opp bildet.", "Prøv igjen", "Avbryt"}));
    EXPECT_EQ(leaving->tokens().size(), 1);
    EXPECT_TRUE(log->messages(ck::LogLevel::Error).contains(QStringLiteral("No authenticated header for uploading to OCC")))
        << qPrintable(log->messages().join('\n'));
    EXPECT_TRUE(uploadPaths().isEmpty());
    EXPECT_TRUE(phone.receiver.calls.isEmpty());
}

} // namespace camerascreenstest
