/*
 * Uploads claim photos through the camera view model to the sandbox back end and checks both the
 * request that arrives and the outcome the caller gets. The fixture prepares a car claim on the
 * shared reporter, with or without the numbers the back end assigns, and that state together with
 * the caller decides the route. The upload helper waits for the completion, after which tests read
 * the recorded requests and the log. Further tests cover refusals, a missing token, demo mode, a
 * claim without a car and photos that yield no file.
 */
#include "CaptureTestSupport.h"
#include "../chat/RiscFixtures.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/chat/IncidentReporter.h"

#include <platform/dispatch/Dispatch.h>

#include <QJsonDocument>
#include <QUrlQuery>

using namespace ck;
using namespace capturetest;
using chattest::RiscFixtures;

namespace photouploadtest {

struct Upload {
    int calls = 0;
    bool success = false;
    // Can be empty even when the upload succeeded, since a successful answer need not have a body.
    std::optional<QJsonObject> reply;
    std::optional<RequestError> error;

    void take(const IncidentPhotoUpload::UploadResult &result)
    {
        calls++;
        success = result.isSuccess();
        // The result's value is itself optional, so it is dereferenced only on success and copied
        // as it is. A failure leaves the reply empty.
        reply = success ? *result.value() : std::nullopt;
        error = result.error();
    }
};

class PhotoUploadTest : public SandboxTest {
protected:
    IncidentReporter &reporter = IncidentReporter::currentReporter();

    // A car claim; `created`: the back end has given it running number 7.
    void prepareClaim(bool created)
    {
        // Starts a new report, so a created claim from an earlier call does not carry over. The
        // damage area and the incident choice have to be registered after this.
        reporter.prepareForCreatingReport(RiscFixtures::carRisc());
        reporter.registerOccDamagedCarArea(CarDamageArea{3, QRectF()});
        reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel(QStringLiteral("AR2000")));
        // The call gives back something that tests true when the report could not be generated,
        // hence the inverted check.
        ASSERT_FALSE(reporter.generateReportFromIncidentPickerChoices());
        if (created)
            reporter.currentReport()->createdIncidentResponse = CreatedIncidentResponse{"80001", "7", std::nullopt, "80001,7"};
    }

    Upload upload(CameraInputViewViewModel &viewModel, CameraCaller caller)
    {
        Upload result;
        // The outcome is copied into the local result by the callback, and the wait below keeps
        // this frame alive while the upload runs.
        viewModel.uploadImages(reporter, caller, [&](const IncidentPhotoUpload::UploadResult &outcome) { result.take(outcome); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.calls > 0; }, kWaitMs));
        return result;
    }

    // Keeps the photo requests and drops others such as the token fetch, so a size of 1 means one
    // upload and not one request in total.
    QJsonArray uploads() const
    {
        QJsonArray found;
        for (const auto &entry : backEndRequests()) {
            if (entry.toObject().value("path").toString().contains("/one-click-claim/"))
                found.append(entry);
        }
        return found;
    }
    // The sandbox records a multipart body as JSON text inside the entry, with the form fields
    // under "fields" and the file parts under "files". That text needs a parse of its own.
    static QJsonObject received(const QJsonValue &entry)
    {
        return QJsonDocument::fromJson(entry.toObject().value("body").toString().toUtf8()).object();
    }
};

TEST_F(PhotoUploadTest, TheLastPhotoArrivesByteForByteAtTheRouteOfItsStep)
{
    StartedCamera started;
    started.takePhotos(2);
    const auto files = started.viewModel->imageFiles();
    // Two photos were taken but a single file comes out, which is the one every route below must
    // receive.
    ASSERT_EQ(files.size(), 1u);

    struct Case {
        const char *name;
        CameraCaller caller;
        bool created;
        QString path;
        QString query;
        bool carFields;
    };
    // The claim numbers 80001 and 7 appear in the path when the claim is created, except in the
    // last row: there the caller alone selects the route, although the claim has numbers. The
    // query is set for a damaged car on a created claim and nowhere else.
    const Case cases[] = {
        {"damaged car, claim created", CameraCaller::OCCDamagedCar, true,
         "/ip-web/skader/one-click-claim/80001/7/damaged-car", "processImage=false", true},
        {"damaged car before the claim", CameraCaller::OCCDamagedCar, false, "/ip-web/skader/one-click-claim/damaged-car", "", true},
        {"damage report, claim created", CameraCaller::OCCDamageReport, true, "/ip-web/skader/one-click-claim/80001/7/claim-form", "", false},
        {"damage report before the claim", CameraCaller::OCCDamageReport, false, "/ip-web/skader/one-click-claim/claim-form", "", false},
        {"damage report to the archive", CameraCaller::OCCDamageReportWithoutInsurance, true,
         "/ip-web/skader/one-click-claim/claim-form", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The view model and its photos are shared by all five rows, so the recorded requests are
        // cleared to let each row count its own upload.
        sandbox.clearRequests();
        prepareClaim(c.created);
        const Upload result = upload(*started.viewModel, c.caller);
        EXPECT_TRUE(result.success) << qPrintable(log->messages().join('\n'));
        EXPECT_EQ(result.reply->value("msg").toString(), QStringLiteral("Takk, vi har mottatt bildet."));

        ASSERT_EQ(uploads().size(), 1);
        const QJsonObject request = uploads()[0].toObject();
        EXPECT_EQ(request.value("path").toString(), c.path);
        EXPECT_EQ(request.value("query").toString(), c.query);
        EXPECT_TRUE(header(request, "content-type").startsWith("multipart/form-data; boundary="));
        EXPECT_EQ(header(request, "token"), QStringLiteral("hemmelig-token-123"));
        EXPECT_EQ(header(request, "X-Requested-By"), QStringLiteral("sandbox-csrf-token")) << "the token fetched just before";
        const QJsonObject body = received(request);
        // Compares two booleans, so the check works both ways: car fields must be present for a
        // damaged car and absent for a damage report.
        EXPECT_EQ(body.value("fields").toObject().isEmpty(), !c.carFields);
        if (c.carFields) {
            // All values are sent as strings. The position "3" is the id of the damage area
            // registered while preparing the claim.
            EXPECT_EQ(body.value("fields").toObject(), (QJsonObject{{"brand", "Volvo"}, {"model", "V70"},
                {"licensePlate", "AB12345"}, {"year", "2012"}, {"position", "3"}}));
        }
        // One part, in the one field "image": the later photo replaces the earlier.
        const QJsonArray parts = body.value("files").toArray();
        ASSERT_EQ(parts.size(), 1);
        const QJsonObject part = parts[0].toObject();
        EXPECT_EQ(part.value("name").toString(), QStringLiteral("image"));
        EXPECT_EQ(part.value("filename").toString(), QStringLiteral("image-1.jpg"));
        EXPECT_EQ(part.value("contentType").toString(), QStringLiteral("image/jpeg"));
        // Decoded back to bytes and compared with the file taken before the loop, so any
        // re-encoding between rows or on the way would show.
        EXPECT_EQ(QByteArray::fromBase64(part.value("base64").toString().toLatin1()), files.front().data);
    }
    EXPECT_EQ(started.viewModel->capturedImages().size(), 2u) << "an upload keeps the photos for a retry";
}

TEST_F(PhotoUploadTest, FailuresCompleteOnceWithWhatTheScreenNeedsAndNoSecret)
{
    StartedCamera started;
    // A created claim is used so that the refused request has the numbered path that the log line
    // is compared with further down.
    prepareClaim(true);

    // No photo: nothing is sent.
    Upload none = upload(*started.viewModel, CameraCaller::OCCDamageReport);
    EXPECT_FALSE(none.success);
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->kind(), RequestError::Kind::InvalidRequest) << "nothing sent";
    EXPECT_TRUE(log->messages(LogLevel::Error).contains(QStringLiteral("No images to upload")));

    started.takePhotos(1);
    // The back end refuses a well-formed upload.
    auto refuseNext = [&](int status, const QByteArray &body) {
        const auto result = testsupport::httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/one-click-claim/next-answer?status=%1").arg(status),
                                                    testsupport::SandboxProcess::caFile(), "PUT", body);
        ASSERT_EQ(result.status, 200);
    };
    refuseNext(500, R"({"feilmelding": "Bildet kunne ikke behandles"})");
    Upload refused = upload(*started.viewModel, CameraCaller::OCCDamageReport);
    EXPECT_FALSE(refused.success);
    // The error must exist and also be a response error, which proves that the back end answered.
    // Without that the status code could not be read.
    ASSERT_TRUE(refused.error && refused.error->httpResponseError());
    EXPECT_EQ(refused.error->httpResponseError()->statusCode(), 500);
    // The request layer names the request, its method and address and never its headers.
    EXPECT_TRUE(log->messages(LogLevel::Error).contains(
        QStringLiteral("[POST https://www.solvarkin.test/ip-web/skader/one-click-claim/80001/7/claim-form] Request failed with status: (500)")))
        << qPrintable(log->messages().join('\n'));
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains(QStringLiteral("Image upload failed")));

    // A successful status is any outside 400 to 599; an empty body gives no reply.
    refuseNext(204, "-");
    Upload empty = upload(*started.viewModel, CameraCaller::OCCDamageReport);
    // Success and an empty reply are separate facts, so a caller must not take a missing reply for
    // a failure.
    EXPECT_TRUE(empty.success);
    EXPECT_FALSE(empty.reply);

    // The CSRF token cannot be had.
    setCsrfAnswer("<ingen/>");
    Upload noToken = upload(*started.viewModel, CameraCaller::OCCDamageReport);
    EXPECT_FALSE(noToken.success);
    ASSERT_TRUE(noToken.error);
    EXPECT_EQ(noToken.error->kind(), RequestError::Kind::TokenParseError) << "the token fetch's own error";

    // Runs after all four uploads, so the log searched here includes the lines written for the
    // refused request and the failed token fetch.
    for (const QString &secret : host->networkingAuthenticationHTTPHeaders())
        EXPECT_FALSE(log->allText().contains(secret)) << "headers are never logged: " << qPrintable(secret);
    bool marker = false;
    platform::MainQueue::async([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
    EXPECT_EQ(none.calls + refused.calls + empty.calls + noToken.calls, 4) << "each completes once";
}

TEST_F(PhotoUploadTest, DemoModeAnswersEveryKindFromTheDamagedCarsDemoDataWithoutTheNetwork)
{
    StartedCamera started;
    started.takePhotos(1);
    prepareClaim(false);
    host->demo = true;
    // One demo answer serves every kind, with a host that says it is a demo and with no host at all
    // (the damage report's own demo answer belongs to the demo requests, not to this upload).
    for (const bool withHost : {true, false}) {
        // Without a delegate there is no host to ask about demo mode, and the upload must then
        // behave as in a demo.
        ck::setFrameworkDelegate(withHost ? host : nullptr);
        for (const CameraCaller caller :
             {CameraCaller::OCCDamagedCar, CameraCaller::OCCDamageReport, CameraCaller::OCCDamageReportWithoutInsurance}) {
            SCOPED_TRACE(testing::Message() << (withHost ? "demo host, kind " : "no host, kind ") << int(caller));
            Upload result;
            // Calls the view model directly instead of the waiting helper, because a wait would
            // hide a demo answer that came only after the call had returned.
            started.viewModel->uploadImages(reporter, caller, [&](const IncidentPhotoUpload::UploadResult &outcome) { result.take(outcome); });
            EXPECT_EQ(result.calls, 1) << "before the call returns";
            EXPECT_TRUE(result.success);
            ASSERT_TRUE(result.reply);
            EXPECT_EQ(result.reply->value("bildeId").toString().toStdString(), "OCC-IMG-55102");
        }
    }
    // Puts the fixture's host back after the last round ran without one.
    ck::setFrameworkDelegate(host);
    EXPECT_TRUE(backEndRequests().isEmpty());
}

TEST_F(PhotoUploadTest, ADamagedCarWithoutItsDataIsNotSent)
{
    StartedCamera started;
    started.takePhotos(1);
    // A travel risk has no car, so the fields that go with a damaged car photo cannot be built
    // even though a photo is there.
    reporter.prepareForCreatingReport(RiscFixtures::travelRisc());
    Upload travel = upload(*started.viewModel, CameraCaller::OCCDamagedCar);
    EXPECT_FALSE(travel.success);
    EXPECT_EQ(travel.error->kind(), RequestError::Kind::InvalidRequest);
    // The whole list is compared, which fixes the order too: first the reason the car data is
    // missing, then the request that has no payload because of it.
    EXPECT_EQ(log->messages(LogLevel::Error),
              (QStringList{QStringLiteral("Could not get current risc"), QStringLiteral("No payload for the request")}));
    EXPECT_TRUE(backEndRequests().isEmpty());
}

TEST_F(PhotoUploadTest, PhotosThatCannotBeEncodedSendNoRequestWithoutAPicture)
{
    // A view model whose photos give no file part (imageFiles is the operation a subclass may change).
    class NoFiles : public CameraInputViewViewModel {
    public:
        std::vector<ImageFile> imageFiles() const override { return {}; }
    };
    // The camera, screen and session are set up by hand here because the view model has to be the
    // subclass.
    auto camera = platform::FakeCaptureDeviceProvider::installBackCamera();
    RecordingScreen screen;
    NoFiles viewModel;
    viewModel.setDelegate(&screen);
    viewModel.startSession(std::nullopt, [](bool, auto) {});
    // The capture must wait until the camera is connected, and the upload in turn until the screen
    // has been told of one completed photo.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->isConnected(); }, kWaitMs));
    viewModel.captureStillImage(screen.imageView());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.completed == 1; }, kWaitMs));
    prepareClaim(true);

    const Upload result = upload(viewModel, CameraCaller::OCCDamageReport);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error->kind(), RequestError::Kind::InvalidRequest);
    EXPECT_TRUE(log->messages(LogLevel::Error).contains(QStringLiteral("No image could be encoded for the upload")));
    EXPECT_TRUE(uploads().isEmpty());
    // Removes the camera provider installed above, so that it does not remain in place for later
    // tests.
    platform::CaptureDeviceProvider::install(nullptr);
}

} // namespace photouploadtest
