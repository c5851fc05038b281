/*
 * Drives an incident report from picker choices to the back end's answer, against a sandbox server
 * that records what it receives. The fixture prepares a report on the shared reporter, submits it,
 * waits for the callback, and the tests then read the recorded requests and the log. Submitting
 * creates the incident first; archiving and photo uploads follow on their own, so they need waits
 * of their own. Preparing a report must come before registering photos or answers, because
 * preparation starts the claim afresh. Tests that expect no request send a marker request
 * afterwards or wait until no request is under way before they count.
 */
#include "ChatTestSupport.h"
#include "RiscFixtures.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/chat/IncidentPhotoUpload.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include "ClaimKit/core/RequestError.h"

#include <HttpsFetch.h>
#include <LateTrafficCheck.h>

#include <QJsonDocument>

using namespace ck;
using chattest::RiscFixtures;

namespace incidentsubmissiontest {

// What the submission callback delivered. While done is false the callback has not run, and
// success and error still hold their defaults.
struct Outcome {
    bool done = false;
    bool success = false;
    OptionalError error;
};

// Fixture around the reporter that currentReporter() hands out. That reporter outlives a single
// test, so a test begins by preparing a report instead of relying on what an earlier one left
// behind.
class IncidentSubmission : public SandboxTest {
protected:
    IncidentReporter &reporter = IncidentReporter::currentReporter();

    // A report of the kind `top` for a car (or travel) risk, with one process-guide answer.
    IncidentReportPtr prepareReport(const char *top, bool travel = false)
    {
        // The conditional needs one common type, so both fixture risks are converted to a pointer
        // to their base class.
        reporter.prepareForCreatingReport(travel ? std::shared_ptr<Risc>(RiscFixtures::travelRisc())
                                                 : std::shared_ptr<Risc>(RiscFixtures::carRisc()));
        // The time is early in the day on purpose: the request must carry the local day,
        // 2016-05-17, and a conversion to UTC would show up as the day before.
        reporter.registerIncidentDate(QDateTime(QDate(2016, 5, 17), QTime(8, 45))); // the 16th in UTC
        // The top level is the incident code and the sub level the details below it: AR2000 is
        // sent as hendelsekode, MV020 as ulykkeskode, PG20 as prosessguideId and PARKERING as
        // ulykkesgruppe.
        reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel(QString::fromLatin1(top)));
        reporter.registerIncidentPickerChoice(IncidentPickerChoice::subLevel("MV020", "PG20", "PARKERING"));
        // Turns the two registered choices into the current report, so it has to follow both of
        // them. An empty result is the good outcome here.
        EXPECT_FALSE(reporter.generateReportFromIncidentPickerChoices());
        // Stored only now, because the answer belongs to the current report, which the line above
        // has just made. It comes back as the single entry of "answers" in the request body.
        reporter.storeProcessguideChoiceForCurrentReport(
            ProccessguideChoice{DataType::String, QStringLiteral("Q1"), {QStringLiteral("ja")}, ProcessguideQuestionControlType::RadioButton, 1});
        return reporter.currentReport();
    }

    // Submits the current report and turns the callback into a return value by running the event
    // loop until it has fired. If nothing arrives within kWaitMs, the expectation fails and the
    // caller gets an outcome with success false.
    Outcome submit()
    {
        Outcome outcome;
        // The callback writes to a local by reference, so the wait has to stand between this call
        // and the return.
        reporter.reportIncidentForCurrentReport([&](bool success, OptionalError error) {
            outcome = {true, success, error};
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.done; }, kWaitMs));
        return outcome;
    }

    // Picks from the sandbox's request log the entries with this method whose path contains the
    // given part. The match is a substring match, so "/skademelding/arkiv/" finds the archive
    // requests of all claims, while a path with a claim's numbers finds that claim's alone.
    QJsonArray requestsTo(const QString &method, const QString &pathPart) const
    {
        QJsonArray matching;
        for (const auto &entry : backEndRequests()) {
            const QJsonObject object = entry.toObject();
            if (object.value("method").toString() == method && object.value("path").toString().contains(pathPart))
                matching.append(object);
        }
        return matching;
    }

    // Makes the sandbox give this body as its answer to the next create request. It must be called
    // before submit(). The assertion ends only this helper, as a fatal assertion does in a called
    // function, so the caller goes on after a failure.
    void answerNextCreateWith(const QByteArray &answer)
    {
        auto result = testsupport::httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/incidents/next-answer"),
                                              testsupport::SandboxProcess::caFile(), "PUT", answer);
        ASSERT_EQ(result.status, 200);
    }
};

// Follows one car claim through creation and archiving, then submits the same report a second
// time. The created response kept on the report is what the second submission has to respect.
TEST_F(IncidentSubmission, SendsTheAnswersArchivesACarClaimAndNeverCreatesItTwice)
{
    auto report = prepareReport("AR2000");
    Outcome outcome = submit();
    ASSERT_TRUE(outcome.success) << qPrintable(outcome.error ? outcome.error->description() : QString());

    // The path is built from the risk and the guide: insurance 80001, risk 2, product code mv and
    // process guide PG20.
    const QJsonArray created = requestsTo("POST", "/prosessguide/");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].toObject().value("path").toString(), QStringLiteral("/ip-web/skader/80001/2/prosessguide/mv/PG20"));
    // The sandbox records the body as text inside its own JSON entry, so it is parsed a second
    // time. Comparing objects makes the order of keys irrelevant, but a missing or an extra key
    // fails.
    const QJsonObject body = QJsonDocument::fromJson(created[0].toObject().value("body").toString().toUtf8()).object();
    EXPECT_EQ(body, chattest::json(R"({"produktkode": "mv", "forsikringstakerPartref": "P-100", "besvarelse": {
        "skadedato": "2016-05-17", "fnr": "80001", "rnr": "2", "regnr": "AB12345", "prosessguideId": "PG20",
        "hendelsekode": "AR2000", "ulykkeskode": "MV020", "ulykkesgruppe": "PARKERING",
        "answers": [{"questionCode": "Q1", "dataType": "String", "controlType": "RadioButton", "values": ["ja"], "sequence": 1}]}})"));
    // Fatal, because the lines below read through this response.
    ASSERT_TRUE(report->createdIncidentResponse);
    EXPECT_EQ(report->createdIncidentResponse->deductibleCost, QStringLiteral("4000"));

    // Remembered from the first creation: it is the last part of the archive path, and it must be
    // unchanged after the second submission.
    const QString running = report->createdIncidentResponse->claimRunningNumber;
    // The submission's callback does not wait for the archiving, so the request may reach the
    // sandbox later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("POST", "/skademelding/arkiv/").isEmpty(); }, kWaitMs));
    EXPECT_EQ(requestsTo("POST", "/skademelding/arkiv/")[0].toObject().value("path").toString(),
              QStringLiteral("/ip-web/skader/skademelding/arkiv/80001/") + running);

    // Asking again (the save step shown once more) keeps the incident that exists.
    EXPECT_TRUE(submit().success);
    // Success alone would not tell whether a second incident was made; the count of create
    // requests, still 1, does.
    EXPECT_EQ(requestsTo("POST", "/prosessguide/").size(), 1);
    EXPECT_EQ(report->createdIncidentResponse->claimRunningNumber, running);
    EXPECT_FALSE(log->allText().contains(QStringLiteral("hemmelig-token-123")));
}

// Covers two variations: roadside assistance, which is created at a path without a guide but is
// still archived, and travel, which uses a guide but is not archived.
TEST_F(IncidentSubmission, RoadsideAssistanceGoesWithoutProcessGuideAndTravelIsNotArchived)
{
    prepareReport("AR9100");
    EXPECT_TRUE(submit().success) << "no photo to send is no failure once the incident exists";
    // This path part ends in "/2/mv", whereas a guided request has "/2/prosessguide/mv/PG20". The
    // match therefore proves that the path without a guide was used, even though prepareReport
    // chose PG20.
    ASSERT_EQ(requestsTo("POST", "/ip-web/skader/80001/2/mv").size(), 1);
    EXPECT_FALSE(log->messages().join('\n').contains(QStringLiteral("Will report incident with payload: ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("POST", "/skademelding/arkiv/").isEmpty(); }, kWaitMs));

    // Empties the request log, so that the roadside claim's archive request is not counted for the
    // travel claim. That is why its arrival was awaited first.
    sandbox.clearRequests();
    auto travel = prepareReport("RE1000", true);
    EXPECT_TRUE(submit().success);
    // Insurance 83027466 and risk 1 come from the travel fixture, and the product part of the path
    // changes from mv to re.
    EXPECT_EQ(requestsTo("POST", "/ip-web/skader/83027466/1/prosessguide/re/PG20").size(), 1);
    EXPECT_EQ(travel->productCode(), QStringLiteral("re"));
    // A travel incident is not archived: an archive request made after the submission, the same
    // way, reaches the back end after one would have, and is the only one there.
    NetworkManager::archiveIncident("0", "etter", {});
    // The two arguments form the end of the marker's path, "0/etter", which sets it apart from a
    // claim's own archive request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("POST", "/skademelding/arkiv/0/etter").isEmpty(); }, kWaitMs));
    // The shorter path part matches the marker as well as a claim's request, so a count of 1
    // leaves room for the marker only.
    EXPECT_EQ(requestsTo("POST", "/skademelding/arkiv/").size(), 1);
    // The archive's answer reports nothing: the test ends once the program has taken it.
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(kWaitMs));
}

// Feeds the reporter four create answers that it must reject. Each has to end in a parsing error
// with an exact text, leave the report without a created response and cause no archiving.
TEST_F(IncidentSubmission, RefusalsAndBrokenAnswersFailWithoutStoringAnything)
{
    // An answer to the create request, and the parsing text that it must lead to.
    struct Case {
        QByteArray answer;
        QString error;
    };
    // The first answer carries the back end's own message, which is passed on in the error. The
    // second lacks skadelopenr and the third has it empty; both are quoted back as compact JSON,
    // so the blanks after colons and commas are gone. The fourth is valid JSON, but an array where
    // an object is needed.
    const Case cases[] = {
        {R"({"feilmelding": "Skaden er allerede meldt"})", "Failed to construct CreatedIncidentResponse because of: Skaden er allerede meldt"},
        {R"({"forsikringsnr": "80001", "skadenr": "1"})", R"(Failed to construct CreatedIncidentResponse form json {"forsikringsnr":"80001","skadenr":"1"})"},
        {R"({"forsikringsnr": "80001", "skadelopenr": "", "skadenr": "80001,"})",
         R"(Failed to construct CreatedIncidentResponse form json {"forsikringsnr":"80001","skadelopenr":"","skadenr":"80001,"})"},
        {"[]", "Unexpected json format from create incident response"},
    };
    for (const Case &c : cases) {
        // A fresh report for each case, so that a response left by one case cannot hide the
        // failure of the next.
        auto report = prepareReport("AR2000");
        // Holds for the next create request only, so it is set again in every round, before the
        // submission.
        answerNextCreateWith(c.answer);
        Outcome outcome = submit();
        EXPECT_FALSE(outcome.success) << c.answer.constData();
        ASSERT_TRUE(outcome.error);
        // The cast gives a null pointer when the error is of another kind, so it is checked before
        // use.
        const auto *requestError = outcome.error->as<RequestError>();
        ASSERT_TRUE(requestError);
        EXPECT_EQ(requestError->kind(), RequestError::Kind::ModelJSONParsingError);
        EXPECT_EQ(requestError->parsingText(), c.error);
        // A stored response would make a later submission count the incident as already created,
        // so a rejected answer must leave none.
        EXPECT_FALSE(report->createdIncidentResponse);
    }
    // None of them was archived: an archive request made after them reaches the back end after
    // one of theirs would have, and is the only one there.
    NetworkManager::archiveIncident("0", "etter", {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("POST", "/skademelding/arkiv/0/etter").isEmpty(); }, kWaitMs));
    EXPECT_EQ(requestsTo("POST", "/skademelding/arkiv/").size(), 1);
    // The archive's answer reports nothing: the test ends once the program has taken it.
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(kWaitMs));
}

// When no connection can be made, the submission must report a data task error, not a parsing
// error, and store nothing.
TEST_F(IncidentSubmission, NoNetworkIsATransportFailure)
{
    prepareReport("AR2000");
    // Redirects connections meant for the back end's host and port to port 1 on the local machine,
    // where no server is expected to listen. It is set after the report is prepared and before the
    // submission, which is the step that needs the network.
    platform::DevelopmentOverrides::shared().connectTo = {QStringLiteral("www.solvarkin.test:443:127.0.0.1:1")};
    Outcome outcome = submit();
    EXPECT_FALSE(outcome.success);
    // The order matters: the error is checked for presence before it is cast.
    ASSERT_TRUE(outcome.error && outcome.error->as<RequestError>());
    EXPECT_EQ(outcome.error->as<RequestError>()->kind(), RequestError::Kind::DataTaskError);
    EXPECT_FALSE(reporter.currentReport()->createdIncidentResponse);
}

// Checks the sandbox itself, without the reporter. Its refusal of an empty "besvarelse" gives the
// successful submissions in the other tests their weight, since a badly shaped body is answered
// with 400 and a message.
TEST_F(IncidentSubmission, SandboxRefusesABodyOfTheWrongShape)
{
    const auto result = testsupport::httpsFetch(sandbox.baseUrl() + QStringLiteral("/ip-web/skader/80001/2/prosessguide/mv/PG20"),
                                                testsupport::SandboxProcess::caFile(), "POST",
                                                R"({"produktkode": "mv", "besvarelse": {}})");
    EXPECT_EQ(result.status, 400);
    EXPECT_TRUE(QJsonDocument::fromJson(result.body).object().value("feilmelding").isString());
}

// Calls the photo upload directly, without creating an incident, and goes through a successful
// upload, a refusal by the server and a risk without vehicle data.
TEST_F(IncidentSubmission, PhotoUploadSendsTheCarAndThePictureAndReportsFailures)
{
    reporter.prepareForCreatingReport(RiscFixtures::carRisc());
    // The area's number 3 is sent as the "position" field; the rectangle is left empty because it
    // does not appear among the expected fields.
    reporter.registerOccDamagedCarArea(CarDamageArea{3, QRectF()});
    // A new QImage of a given size has undefined pixels until it is filled.
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::red);

    // Plain copy of an upload's result, so that it can still be read after the callback has
    // returned.
    struct Upload {
        bool done = false;
        bool success = false;
        std::optional<QJsonObject> reply;
        std::optional<RequestError> error;
    };
    // Like submit(), starts the upload and runs the event loop until the callback fires. 80001 and
    // 7 are the insurance and claim numbers that appear in the upload's path.
    auto upload = [&](CameraCaller kind, std::vector<QImage> images) {
        Upload result;
        IncidentPhotoUpload::uploadOCCImages(reporter, kind, images, QStringLiteral("80001"), QStringLiteral("7"),
                                             [&](const IncidentPhotoUpload::UploadResult &outcome) {
                                                 // The reply is read only on success; on failure an
                                                 // empty optional stands in for it and the error is
                                                 // copied instead.
                                                 result = {true, outcome.isSuccess(),
                                                           outcome.isSuccess() ? *outcome.value() : std::nullopt, outcome.error()};
                                             });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.done; }, kWaitMs));
        return result;
    };

    Upload car = upload(CameraCaller::OCCDamagedCar, {photo});
    EXPECT_TRUE(car.success) << QJsonDocument(car.reply.value_or(QJsonObject())).toJson().constData()
                             << qPrintable(log->messages().join('\n'));
    const QJsonArray sent = requestsTo("POST", "/one-click-claim/80001/7/damaged-car");
    ASSERT_EQ(sent.size(), 1);
    // The sandbox records an upload as a JSON text with the form's "fields" and "files", so the
    // multipart body need not be taken apart here.
    const QJsonObject received = QJsonDocument::fromJson(sent[0].toObject().value("body").toString().toUtf8()).object();
    // Brand, model, plate and year come from the fixture's make, model, registrationNumber and
    // firstRegisteredYear. Year and position are expected as strings.
    EXPECT_EQ(received.value("fields").toObject(), chattest::json(R"({"brand": "Volvo", "model": "V70", "licensePlate": "AB12345",
        "year": "2012", "position": "3"})"));
    // The first picture gets index 0 in its file name and is sent as JPEG, although it was handed
    // over as an unencoded image.
    const QJsonObject file = received.value("files").toArray().at(0).toObject();
    EXPECT_EQ(file.value("filename").toString(), QStringLiteral("image-0.jpg"));
    EXPECT_EQ(file.value("contentType").toString(), QStringLiteral("image/jpeg"));

    // No picture: the sandbox refuses, and the failure names the request without its headers.
    Upload refused = upload(CameraCaller::OCCDamageReport, {});
    EXPECT_FALSE(refused.success);
    ASSERT_TRUE(refused.error && refused.error->httpResponseError());
    // The sandbox's status 400 has to arrive as the BadRequest kind, not as a transport or parsing
    // error.
    EXPECT_EQ(refused.error->httpResponseError()->kind(), HTTPResponseError::Kind::BadRequest);
    EXPECT_TRUE(log->allText().contains(QStringLiteral("[POST https://www.solvarkin.test/ip-web/skader/one-click-claim/80001/7/claim-form]")));
    // None of the authentication headers supplied by the host may appear in the log, not even on
    // the failure path that logs the request.
    for (const QString &secret : host->networkingAuthenticationHTTPHeaders())
        EXPECT_FALSE(log->allText().contains(secret)) << qPrintable(secret);

    // With complete set to false the risk has no registration number, make, model or year. The
    // upload then fails for lack of a payload, even though a picture is given.
    reporter.prepareForCreatingReport(RiscFixtures::carRisc(QStringLiteral("1460"), false));
    Upload noCar = upload(CameraCaller::OCCDamagedCar, {photo});
    EXPECT_FALSE(noCar.success);
    EXPECT_TRUE(log->messages().contains(QStringLiteral("Could not get vehicle information")));
    EXPECT_TRUE(log->messages().contains(QStringLiteral("No payload for the request")));
}

// Creates claims with saved photos registered and checks which are fetched, where they are sent
// and what a failed upload leaves behind. A replaced image fetcher stands in for the photo store.
TEST_F(IncidentSubmission, ACreatedCarClaimSendsBothSavedPhotosToTheArchive)
{
    // The fetcher is shared by the whole program and captures this test's locals by reference. The
    // destructor removes it on each way out, including the early return of a fatal assertion.
    struct ResetFetcher {
        ~ResetFetcher() { IncidentPhotoUpload::setImageFetcher({}); }
    } resetFetcher;
    QStringList fetched;
    QImage photo;
    // Notes the requested identifiers and completes at once with whatever "photo" holds at that
    // moment, so each case can swap the picture without installing a new fetcher.
    IncidentPhotoUpload::setImageFetcher([&](const QStringList &ids, IncidentPhotoUpload::FetchCompletion done) {
        fetched << ids;
        done(true, std::vector<QImage>{photo});
    });
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // One round of the loop: the picture that the fetcher returns, and whether the uploads made
    // from it are expected to fail.
    struct Case {
        const char *name;
        QImage photo;
        bool uploadsFail;
    };
    const Case cases[] = {
        {"photos read back", red, false},
        // A photo that cannot be encoded leaves the upload without a picture: the archive refuses it.
        {"unreadable photos", QImage(), true},
    };
    // The photos of this claim, saved by its camera steps once the claim was prepared.
    auto registerPhotos = [&] {
        // Has to run after prepareReport, since preparing a claim clears the photos registered on
        // the reporter.
        reporter.registerOccDamagedCarImage(QStringLiteral("saved-car-photo"));
        reporter.registerOccDamageReportImage(QStringLiteral("saved-form-photo"));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.clearRequests();
        // A fresh log for each round, so that messages of an earlier round cannot satisfy this
        // one's expectations.
        log = RecordingLogOutput::install();
        fetched.clear();
        photo = c.photo;
        auto report = prepareReport("AR2000");
        registerPhotos();
        // Success is required in both cases: an unreadable photo must not turn a created claim
        // into a failed submission.
        ASSERT_TRUE(submit().success);
        // Checked without a wait, as both photos have been asked for by the time the submission
        // reports its end, the car photo first.
        EXPECT_EQ(fetched, (QStringList{"saved-car-photo", "saved-form-photo"}));

        // The damaged-car photo goes to the created claim, the damage report without the claim's numbers.
        const QString carPath = QStringLiteral("/ip-web/skader/one-click-claim/80001/%1/damaged-car")
                                    .arg(report->createdIncidentResponse->claimRunningNumber);
        const QString formPath = QStringLiteral("/ip-web/skader/one-click-claim/claim-form");
        // Archiving and the two uploads are separate requests without a fixed order, so the wait
        // is for all three, exactly one of each. The log is printed on a timeout to show which one
        // is missing.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return requestsTo("POST", "/skademelding/arkiv/").size() == 1 && requestsTo("POST", carPath).size() == 1
                && requestsTo("POST", formPath).size() == 1;
        }, kWaitMs)) << qPrintable(log->messages().join('\n'));

        if (!c.uploadsFail) {
            // Both uploads held one picture, so each numbers its own from 0 and both expect the
            // same file name.
            for (const QString &path : {carPath, formPath}) {
                const QJsonObject body =
                    QJsonDocument::fromJson(requestsTo("POST", path)[0].toObject().value("body").toString().toUtf8()).object();
                EXPECT_EQ(body.value("files").toArray().at(0).toObject().value("filename").toString(),
                          QStringLiteral("image-0.jpg")) << qPrintable(path);
            }
            continue;
        }
        // Failed archive uploads end in a log line only; the claim stays created.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QString errors = log->messages(LogLevel::Error).join('\n');
            return errors.contains(QStringLiteral("Uploading of OCC Damage Car Image to EArkiv failed with response: "))
                && errors.contains(QStringLiteral("Uploading of OCC Damage Report Image to EArkiv failed with response: "));
        }, kWaitMs)) << qPrintable(log->messages().join('\n'));
    }

    // Roadside assistance (no process guide) sends the damaged-car photo only.
    sandbox.clearRequests();
    // The fetcher's record is emptied too, or the identifiers of the last round would be counted
    // again.
    fetched.clear();
    photo = red;
    auto roadside = prepareReport("AR9100");
    registerPhotos();
    ASSERT_TRUE(submit().success);
    // The damage report photo was registered as well, so its absence comes from the kind of
    // incident and not from a missing identifier.
    EXPECT_EQ(fetched, QStringList{"saved-car-photo"});
    const QString carPath = QStringLiteral("/ip-web/skader/one-click-claim/80001/%1/damaged-car")
                                .arg(roadside->createdIncidentResponse->claimRunningNumber);
    // The claim's archiving goes on its own: the test waits for it too, so that it never starts after
    // the test's end.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return requestsTo("POST", carPath).size() == 1 && requestsTo("POST", "/skademelding/arkiv/").size() == 1;
    }, kWaitMs));
    // Its success is reported nowhere: the test waits until the program has taken the answer.
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(kWaitMs));
}

// A second claim in the same run starts without the first one's photos, damage area and image
// answer: its creation archives the claim and sends no photo of the claim before.
TEST_F(IncidentSubmission, ASecondClaimNeverArchivesThePhotosOfTheFirst)
{
    // Takes the fetcher out again on every exit, because it refers to the local list below.
    struct ResetFetcher {
        ~ResetFetcher() { IncidentPhotoUpload::setImageFetcher({}); }
    } resetFetcher;
    QStringList fetched;
    IncidentPhotoUpload::setImageFetcher([&](const QStringList &ids, IncidentPhotoUpload::FetchCompletion done) {
        fetched << ids;
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        done(true, std::vector<QImage>{red});
    });
    // The first claim fills the four values that the second must not inherit. They are registered
    // after the preparation, which would otherwise wipe them.
    prepareReport("AR2000");
    reporter.registerOccDamagedCarArea(CarDamageArea{3, QRectF()});
    reporter.registerOccDamagedCarImage(QStringLiteral("first-car-photo"));
    reporter.registerOccDamagedCarResponse(QStringLiteral("Skade på støtfanger"));
    reporter.registerOccDamageReportImage(QStringLiteral("first-form-photo"));
    ASSERT_TRUE(submit().success);
    EXPECT_EQ(fetched, (QStringList{"first-car-photo", "first-form-photo"}));
    // The first claim's uploads and its archiving have landed before the second claim starts (the
    // archiving, sent on its own, would otherwise count as the second claim's).
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("POST", "/one-click-claim/").size() == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("POST", "/skademelding/arkiv/").size() == 1; }, kWaitMs));
    ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(kWaitMs));

    sandbox.clearRequests();
    fetched.clear();
    // Nothing is registered after this preparation, so whatever the checks below find would be
    // left over from the first claim.
    auto second = prepareReport("AR2000");
    EXPECT_FALSE(reporter.occDamagedCarArea());
    EXPECT_FALSE(reporter.occDamagedCarImage());
    EXPECT_FALSE(reporter.occDamagedCarResponse());
    EXPECT_FALSE(reporter.occDamageReportImage());
    // The area is checked on the report too, not just on the reporter. The cast to a reference
    // throws if the report does not support a damage area, so a wrong report type cannot pass
    // unnoticed.
    EXPECT_FALSE(dynamic_cast<CISelectDamageAreable &>(*second).damagedArea);
    ASSERT_TRUE(submit().success);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("POST", "/skademelding/arkiv/").size() == 1; }, kWaitMs));
    // That nothing was sent can only be judged once no request is under way; the checks for
    // absence therefore come after this wait.
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(kWaitMs));
    EXPECT_TRUE(fetched.isEmpty()) << qPrintable(fetched.join(','));
    EXPECT_TRUE(requestsTo("POST", "/one-click-claim/").isEmpty());
    // Shows that the upload step was reached and stopped for lack of an identifier, instead of
    // being skipped altogether.
    EXPECT_TRUE(log->messages().contains(
        QStringLiteral("No image identifier for Damaged Car from IncidentReport - not uploading to EArkiv")));
}

} // namespace incidentsubmissiontest
