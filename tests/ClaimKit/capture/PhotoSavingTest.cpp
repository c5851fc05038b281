/*
 * Checks what the camera view model does with captured photos when it saves them to a photo
 * library on disk, and what it then tells the caller and the reporter. The fixture hands the view
 * model a library in a temporary folder and registers an earlier identifier for both photo steps,
 * so a test can tell a replaced identifier from one that was left alone. Tests wait for the
 * completion and then for a marker on the main queue, which gives a second completion time to show
 * itself. The three tests cover a full save, a save that fails or is denied, and a view model
 * destroyed midway.
 */
#include "CaptureTestSupport.h"
#include "FileSizeLimit.h"
#include "../core/RecordingLogOutput.h"

#include "ClaimKit/chat/IncidentReporter.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/photos/PhotoLibrary.h>

#include <QDir>
#include <QTemporaryDir>

using namespace ck;
using namespace capturetest;

namespace photosavingtest {

struct Save {
    int calls = 0;
    // Read together with the error: false with an error is a failed write, while false without one
    // is a library that gave no access.
    bool success = false;
    std::optional<PlatformError> error;
};

class PhotoSavingTest : public testing::Test {
protected:
    void SetUp() override
    {
        log = RecordingLogOutput::install();
        started.viewModel->setPhotoLibrary(library);
        // Both identifiers are seeded because a save should replace the one belonging to its
        // caller and leave the other. An empty starting value could not show that a failed save
        // kept the old one.
        reporter.registerOccDamagedCarImage(QStringLiteral("earlier-car-photo"));
        reporter.registerOccDamageReportImage(QStringLiteral("earlier-form-photo"));
    }
    void TearDown() override { Logger::removeAllOutputsForTesting(); }

    // Saves, waits for the completion, and then for a marker behind anything it could still post.
    Save save(CameraCaller caller)
    {
        Save result;
        started.viewModel->saveImageToDevice(IncidentReporter::currentReporter(), caller, [&](bool success, std::optional<PlatformError> error) {
            result.calls++;
            result.success = success;
            result.error = error;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.calls > 0; }, kWaitMs));
        // The marker is posted after the first completion was seen, so a duplicate completion
        // already queued runs ahead of it and is counted before the result is returned.
        bool marker = false;
        platform::MainQueue::async([&] { marker = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
        return result;
    }

    QStringList filesInLibrary() const { return QDir(folder.filePath("Photos")).entryList(QDir::Files); }

    QTemporaryDir folder;
    // Members are initialised in declaration order, so the folder must stay above the library,
    // whose path is taken from it. Destruction runs the other way, and the folder outlives the
    // fixture's hold on the library.
    std::shared_ptr<platform::PhotoLibrary> library = std::make_shared<platform::PhotoLibrary>(folder.filePath("Photos"));
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    std::shared_ptr<RecordingLogOutput> log;
    StartedCamera started;
};

TEST_F(PhotoSavingTest, SuccessIsToldOnceEveryPhotoIsInTheLibrary)
{
    started.takePhotos(2);
    bool savedWhenTold = false;
    Save result;
    started.viewModel->saveImageToDevice(IncidentReporter::currentReporter(), CameraCaller::OCCDamagedCar, [&](bool success, std::optional<PlatformError> error) {
        result = {result.calls + 1, success, error};
        // Evaluated inside the callback, because a check made after the wait would also pass if
        // success were told too early. With two photos the reporter must already hold the
        // identifier of the second.
        savedWhenTold = library->localIdentifiers().size() == 2 && reporter.occDamagedCarImage() == library->localIdentifiers().last();
    });
    EXPECT_EQ(result.calls, 0) << "not before the photos are written";
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.calls > 0; }, kWaitMs));
    bool marker = false;
    platform::MainQueue::async([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.success);
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(savedWhenTold);

    // Read back by identifier: the upright photo, as it was taken.
    const QStringList saved = library->localIdentifiers();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(log->messages(LogLevel::Debug).contains(QStringLiteral("Asset placeholder: ") + saved[i]));
        const auto image = library->image(saved[i]);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), started.viewModel->capturedImages()[std::size_t(i)].orientedImage().size());
    }
    EXPECT_EQ(reporter.occDamageReportImage(), QStringLiteral("earlier-form-photo"));

    // The same two photos are saved again for the other step. Nothing is deduplicated, so the
    // library grows from 2 to 4 entries.
    ASSERT_TRUE(save(CameraCaller::OCCDamageReport).success);
    EXPECT_EQ(reporter.occDamageReportImage(), library->localIdentifiers().last());
    EXPECT_EQ(library->localIdentifiers().size(), 4);
}

TEST_F(PhotoSavingTest, AFailedSaveKeepsNoPartOfItAndTellsOnce)
{
    // A small picture first, then the camera's: the second does not fit on the "disk".
    QTemporaryDir pictures;
    ASSERT_TRUE(platform::FakeFrameSource::drawFrame(QSize(8, 8), 1).save(pictures.filePath("liten.png")));
    bool added = false;
    started.viewModel->addImageFromFile(pictures.filePath("liten.png"), {}, [&](auto error) { added = !error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return added; }, kWaitMs));
    started.takePhotos(1);

    Save full;
    {
        // The limit is 4 * 1024 = 4096 bytes per file, enough for the 8 by 8 picture but not for
        // the camera's photo. The inner block confines it to this one save.
        testsupport::FileSizeLimit limit(4 * 1024);
        full = save(CameraCaller::OCCDamagedCar);
    }
    EXPECT_EQ(full.calls, 1);
    EXPECT_FALSE(full.success);
    ASSERT_TRUE(full.error);
    EXPECT_EQ(full.error->domain, QStringLiteral("PhotoLibrary"));
    EXPECT_FALSE(full.error->localizedDescription.isEmpty());
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains(QStringLiteral("Image saving failed")));
    EXPECT_TRUE(library->localIdentifiers().isEmpty()) << "the small picture that fitted was taken back";
    EXPECT_TRUE(filesInLibrary().filter(QStringLiteral(".jpg")).isEmpty());
    EXPECT_EQ(reporter.occDamagedCarImage(), QStringLiteral("earlier-car-photo"));

    // A library the customer's account cannot keep private: no access, nothing saved.
    const QString linked = folder.filePath("Lenket");
    ASSERT_TRUE(QFile::link(pictures.path(), linked));
    started.viewModel->setPhotoLibrary(std::make_shared<platform::PhotoLibrary>(linked));
    Save denied;
    started.viewModel->saveImageToDevice(IncidentReporter::currentReporter(), CameraCaller::OCCDamagedCar, [&](bool success, std::optional<PlatformError> error) {
        denied = {denied.calls + 1, success, error};
    });
    // There is no wait before this check: a denied save has to complete before the call returns.
    EXPECT_EQ(denied.calls, 1);
    EXPECT_FALSE(denied.success);
    EXPECT_FALSE(denied.error);
    EXPECT_EQ(reporter.occDamagedCarImage(), QStringLiteral("earlier-car-photo"));
}

TEST_F(PhotoSavingTest, ASaveThatEndsAfterTheScreenClosedTellsNobody)
{
    started.takePhotos(1);
    int calls = 0;
    started.viewModel->saveImageToDevice(IncidentReporter::currentReporter(), CameraCaller::OCCDamagedCar, [&](bool, auto) { ++calls; });
    // The view model goes away while the save is still under way. The photo must still reach the
    // library, but neither the callback nor the reporter may hear of it.
    started.viewModel.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->localIdentifiers().size() == 1; }, kWaitMs));
    bool marker = false;
    platform::MainQueue::async([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(reporter.occDamagedCarImage(), QStringLiteral("earlier-car-photo"));
}

} // namespace photosavingtest
