/*
 * Checks that photos kept in the device's photo library reach the back end once a claim exists.
 * The first test saves a drawn frame and fetches it back by identifier, through the link made at
 * application start. The second runs the whole path: the claim is prepared, one camera photo is
 * saved for two callers, the claim is submitted, and the two archive uploads are compared with the
 * library's pictures. Both tests share the current reporter, which carries the saved identifiers
 * from the camera steps to the submission.
 */
#include "CaptureTestSupport.h"
#include "../chat/RiscFixtures.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/capture/PhotoLibraryLink.h"
#include "ClaimKit/chat/IncidentPhotoUpload.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <platform/photos/PhotoLibrary.h>

#include <QBuffer>
#include <QJsonDocument>

using namespace ck;
using namespace capturetest;
using chattest::RiscFixtures;

namespace claimarchivetest {

// The uploaded bytes are compared exactly with this result, so format and quality 10 must equal
// what the upload encodes with; another quality would fail the test even for the right picture.
QByteArray archiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 10);
    return bytes;
}

class ClaimArchiveTest : public SandboxTest {
protected:
    IncidentReporter &reporter = IncidentReporter::currentReporter();

    // Matches the whole path, not a prefix, and gives an empty array when nothing has arrived yet,
    // so it can be polled inside a wait.
    QJsonArray requestsTo(const QString &path) const
    {
        QJsonArray matching;
        for (const auto &entry : backEndRequests()) {
            if (entry.toObject().value("path").toString() == path)
                matching.append(entry);
        }
        return matching;
    }
};

TEST_F(ClaimArchiveTest, TheFrameworkLinksTheDevicesPhotoLibraryAtStartUp)
{
    // Nothing installed by the test: the link the framework made when the application started.
    const auto saved = platform::PhotoLibrary::shared()->saveImage(platform::FakeFrameSource::drawFrame(QSize(64, 48), 4));
    ASSERT_TRUE(saved);
    // The outer optional tells whether the callback has run at all; the bool and the inner
    // optional hold what it reported. Without the outer one a failure would look like no answer.
    std::optional<std::pair<bool, std::optional<std::vector<QImage>>>> fetched;
    IncidentPhotoUpload::fetchImages({*saved}, [&](bool success, std::optional<std::vector<QImage>> images) {
        fetched = std::make_pair(success, images);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched.has_value(); }, kWaitMs));
    ASSERT_TRUE(fetched->first && fetched->second && fetched->second->size() == 1);
    EXPECT_EQ(fetched->second->front().size(), QSize(64, 48));

    // A photo that is not there gives a failure, not silence.
    fetched.reset();
    // One known and one unknown identifier: the whole fetch fails and no partial list comes back.
    IncidentPhotoUpload::fetchImages({*saved, QStringLiteral("FINNES-IKKE")}, [&](bool success, auto images) {
        fetched = std::make_pair(success, images);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched.has_value(); }, kWaitMs));
    EXPECT_FALSE(fetched->first);
    EXPECT_FALSE(fetched->second);
}

TEST_F(ClaimArchiveTest, ACreatedCarClaimSendsThePhotosTheCameraStepsSaved)
{
    // The claim is prepared when its chat opens, before the camera steps save its photos.
    reporter.prepareForCreatingReport(RiscFixtures::carRisc());
    StartedCamera started;
    started.takePhotos(1);
    // The same captured photo is saved once for each caller, and each save must get its own
    // identifier in the reporter.
    for (CameraCaller caller : {CameraCaller::OCCDamagedCar, CameraCaller::OCCDamageReport}) {
        bool saved = false;
        started.viewModel->saveImageToDevice(IncidentReporter::currentReporter(), caller, [&](bool success, auto) { saved = success; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, kWaitMs));
    }
    const QString carPhoto = *reporter.occDamagedCarImage();
    const QString formPhoto = *reporter.occDamageReportImage();
    EXPECT_NE(carPhoto, formPhoto);

    reporter.registerIncidentDate(QDateTime(QDate(2016, 5, 17), QTime(22, 45)));
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel(QStringLiteral("AR2000")));
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::subLevel("MV020", "PG20", "PARKERING"));
    ASSERT_FALSE(reporter.generateReportFromIncidentPickerChoices());
    std::optional<bool> submitted;
    reporter.reportIncidentForCurrentReport([&](bool success, auto) { submitted = success; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return submitted.has_value(); }, kWaitMs));
    ASSERT_TRUE(*submitted) << qPrintable(log->messages().join('\n'));

    // The running number exists only after the submission has been answered, and the car photo's
    // path is built from it.
    const QString running = reporter.currentReport()->createdIncidentResponse->claimRunningNumber;
    const QString carPath = QStringLiteral("/ip-web/skader/one-click-claim/80001/%1/damaged-car").arg(running);
    const QString formPath = QStringLiteral("/ip-web/skader/one-click-claim/claim-form");
    // The submission's callback does not wait for the photo uploads, so their arrival is polled
    // for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(carPath).size() == 1 && requestsTo(formPath).size() == 1; }, kWaitMs))
        << qPrintable(log->messages().join('\n'));

    // What arrived is the saved photo, read back from the library by its identifier.
    const auto library = platform::PhotoLibrary::shared();
    struct Case {
        QString path;
        QString photo;
    };
    for (const Case &c : {Case{carPath, carPhoto}, Case{formPath, formPhoto}}) {
        SCOPED_TRACE(qPrintable(c.path));
        const QJsonObject body = QJsonDocument::fromJson(requestsTo(c.path)[0].toObject().value("body").toString().toUtf8()).object();
        const QJsonArray files = body.value("files").toArray();
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(QByteArray::fromBase64(files[0].toObject().value("base64").toString().toLatin1()),
                  archiveJpeg(*library->image(c.photo)));
    }
}

} // namespace claimarchivetest
