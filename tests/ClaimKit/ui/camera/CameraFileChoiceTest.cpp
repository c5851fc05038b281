/*
 * Feeds picture files to a camera screen on a machine without a camera and reads back its alerts,
 * its preview and the photos it keeps. The fixture installs an empty set of capture devices before
 * the screen is made, and the presenting window turns a manual clock while the test waits. The
 * refused files go first, each checked to leave no photo, and the readable one goes last, so a
 * single kept photo at the end can only be that one.
 */
#include "CameraScreenSupport.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/camera/CameraInputDamagedCarViewController.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "Screenshots.h"
#include "../../../platform/photos/PictureFixtures.h"

#include <platform/camera/FakeCaptureDeviceProvider.h>
#include <platform/camera/FakeFrameSource.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTransform>

using namespace ck;
using namespace cameraui;

namespace camerafilechoicetest {

// Encodes in memory, so the test can cut the bytes short before they become a file. JPEG is lossy,
// which is why the result is later compared by size and not by pixels.
QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A machine without a camera: the screen offers a picture file in place of the shutter.
class CameraFileChoiceTest : public ::testing::Test {
protected:
    // The provider is shared by the whole program, so it is replaced before a test presents its
    // screen and reset in the destructor, keeping later tests from inheriting a machine without
    // cameras.
    CameraFileChoiceTest()
    {
        platform::CaptureDeviceProvider::install(
            std::make_shared<platform::FakeCaptureDeviceProvider>(std::vector<std::shared_ptr<platform::FakeFrameSource>>{}));
    }
    ~CameraFileChoiceTest() override { platform::CaptureDeviceProvider::install(nullptr); }

    // The QFile is closed when the function returns, so the bytes are flushed before the caller
    // hands the path to the screen.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Declared before the window and therefore destroyed after it, so the files outlive the screen
    // that reads them.
    QTemporaryDir folder;
    PresentingWindow phone;
};

// What is not a picture we can read is refused with a reason the customer reads, and leaves no
// photo behind; a readable picture file is taken like a photo from the camera.
TEST_F(CameraFileChoiceTest, APictureFileStandsInForTheCameraAndWhatIsNoPictureIsRefused)
{
    auto *screen = phone.present<CameraInputDamagedCarViewController>(
        modalEvent(QStringLiteral("occ-car"), CameraInputDamagedCarViewController::storyboardName));
    // A widget is not visible until it is shown, so the visibility checks below mean something
    // only once the screen has appeared.
    ASSERT_TRUE(phone.waitFor([&] { return screen->isAppeared(); }));
    EXPECT_FALSE(screen->takePhotoButton()->isVisible());
    EXPECT_TRUE(screen->chooseImageFileButton()->isVisible());
    EXPECT_TRUE(screen->view()->findChild<platform::Label *>(QStringLiteral("noCameraLabel"))->isVisible());
    saveScreenshot(&phone.window, QStringLiteral("camera-no-camera"));

    // Upright, as a picture in a file is.
    const QImage picture = platform::FakeFrameSource::drawFrame(QSize(640, 360), 4).transformed(QTransform().rotate(90));
    const QByteArray jpeg = jpegOf(picture);
    struct Refused {
        const char *name;
        QByteArray bytes;
        QString message;
    };
    // The file's content decides, not its ending: the empty .png is refused as no picture. The
    // JPEG cut to two thirds keeps its start and so counts as a damaged picture instead. 12000 by
    // 8400 makes 100.8 million pixels, which is too large.
    const Refused refused[] = {
        {"notes.txt", "Dette er ikke et bilde.\n", QStringLiteral("Filen er ikke et bilde. Velg et bilde i PNG- eller JPEG-format.")},
        {"cut.jpg", jpeg.left(jpeg.size() * 2 / 3), QStringLiteral("Bildet er skadet og kan ikke leses.")},
        {"empty.png", QByteArray(), QStringLiteral("Filen er ikke et bilde. Velg et bilde i PNG- eller JPEG-format.")},
        {"100mp.png", phototest::pngClaiming(12000, 8400), QStringLiteral("Bildet er for stort.")},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        screen->addImageFile(file(QString::fromLatin1(r.name), r.bytes));
        ASSERT_TRUE(phone.waitFor([&] { return !alertText(*screen).isEmpty(); }));
        EXPECT_EQ(alertText(*screen), (QStringList{QStringLiteral("Beklager"), r.message, QStringLiteral("OK")}));
        if (QString::fromLatin1(r.name) == QStringLiteral("cut.jpg"))
            saveScreenshot(screen->presentedAlert(), QStringLiteral("camera-truncated-jpeg-alert"));
        // The alert has to go before the next case, whose wait ends as soon as any alert text is
        // visible.
        clickAlertButton(*screen, QStringLiteral("OK"));
        EXPECT_FALSE(screen->photoPreviewView()->isVisible());
        EXPECT_TRUE(screen->cameraInputViewViewModel()->capturedImages().empty());
    }

    screen->addImageFile(file(QStringLiteral("bil.jpg"), jpeg));
    ASSERT_TRUE(phone.waitFor([&] { return screen->photoPreviewView()->isVisible(); }));
    ASSERT_EQ(screen->cameraInputViewViewModel()->capturedImages().size(), 1u);
    // The 640 by 360 frame was turned by 90 degrees, so the expected size is 360 by 640; a further
    // turn or a crop by the screen would show here.
    EXPECT_EQ(screen->capturedPhotoView()->image()->size(), picture.size()) << "a file's picture is shown as it is";
    saveScreenshot(&phone.window, QStringLiteral("camera-file-review"));
}

} // namespace camerafilechoicetest
