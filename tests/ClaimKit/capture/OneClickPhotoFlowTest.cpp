/*
 * Drives the one-click photo step from a captured photo to its end against the sandbox back end,
 * with a fake camera and a recording screen. A damaged-car photo is uploaded and then saved; a
 * damage-report photo is also uploaded to the archive in between. A failure brings the flow back
 * to Review with an alert, and the tests check by the order of upload paths that work already done
 * for a photo is not repeated. The fixture's reporter, view model and library are shared by the
 * flow and the checks.
 */
#include "CaptureTestSupport.h"
#include "../chat/RiscFixtures.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/capture/OneClickPhotoFlow.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <platform/photos/PhotoLibrary.h>

#include <QTemporaryDir>

using namespace ck;
using namespace capturetest;
using chattest::RiscFixtures;
using State = OneClickPhotoFlow::State;

namespace oneclickphotoflowtest {

// The camera screen around the flow: records what it shows and answers alerts as a test says.
class FlowScreen : public OneClickPhotoFlow::Screen {
public:
    // The state is recorded before the hook runs, and the hook runs inside the flow's own
    // transition. Tests use that to prepare the back end's answer before the upload belonging to
    // the state is sent.
    void showState(State state) override
    {
        states.push_back(state);
        if (onState)
            onState(state);
    }
    void presentAlert(const CustomerQuestion &alert) override { alerts.push_back(alert); }
    void finish() override { ++finished; }

    // Chooses an answer of the last alert, as the customer would.
    void answer(const QString &title)
    {
        // Needs at least one alert to have been presented. A title that matches no answer does
        // nothing, so a misspelt one shows only in the checks that follow.
        for (const auto &answer : alerts.back().answers) {
            if (answer.title == title && answer.handler)
                answer.handler();
        }
    }
    QStringList answersOfLastAlert() const
    {
        QStringList titles;
        for (const auto &answer : alerts.back().answers)
            titles << answer.title;
        return titles;
    }

    std::vector<State> states;
    std::vector<CustomerQuestion> alerts;
    int finished = 0;
    std::function<void(State)> onState;
};

class OneClickPhotoFlowTest : public SandboxTest {
protected:
    // The created response is filled in by hand, so the flow has claim 80001 with running number 7
    // to upload to without a submission; the expected paths carry these numbers.
    void SetUp() override
    {
        SandboxTest::SetUp();
        IncidentReporter &reporter = IncidentReporter::currentReporter();
        reporter.prepareForCreatingReport(RiscFixtures::carRisc());
        reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel(QStringLiteral("AR2000")));
        ASSERT_FALSE(reporter.generateReportFromIncidentPickerChoices());
        reporter.currentReport()->createdIncidentResponse = CreatedIncidentResponse{"80001", "7", std::nullopt, "80001,7"};
        // The view model saves into this test's own library, so its first identifier is the photo
        // the test saved.
        camera.viewModel->setPhotoLibrary(library);
    }

    // The flow of the step, on the photo the customer has just taken.
    std::unique_ptr<OneClickPhotoFlow> flowWithPhoto(OneClickPhotoFlow::Step step)
    {
        // The flow is told of the photo only after the camera has completed it. The recorded
        // states are then cleared, so that tests compare just the states that follow the
        // customer's decision.
        auto flow = std::make_unique<OneClickPhotoFlow>(step, IncidentReporter::currentReporter(), *camera.viewModel, screen);
        camera.takePhotos(1);
        flow->photoCaptured();
        EXPECT_EQ(flow->state(), State::Review);
        screen.states.clear();
        return flow;
    }
    // Review counts as settled because failures end there. The wait therefore fits only after a
    // call that has already left Review; a test that retries from Review waits for Done instead,
    // or it would return at once.
    void waitUntilSettled(const OneClickPhotoFlow &flow)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return flow.state() == State::Done || flow.state() == State::Review; }, kWaitMs));
    }
    // Replaces the answer to the next one-click-claim upload only; later uploads get the usual
    // answer again. The call returns after the sandbox has accepted it, so an upload started
    // afterwards meets it.
    void answerNextUploadWith(int status, const QByteArray &body)
    {
        const auto result = testsupport::httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/one-click-claim/next-answer?status=%1").arg(status),
                                                    testsupport::SandboxProcess::caFile(), "PUT", body);
        ASSERT_EQ(result.status, 200);
    }
    // Keeps the order of arrival and any repeats, so a list comparison shows both which uploads
    // were sent and which were sent again.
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

    // Declared before the library, which takes its path from it; members are destroyed in reverse,
    // so the folder outlives the fixture's hold on the library.
    QTemporaryDir folder;
    std::shared_ptr<platform::PhotoLibrary> library = std::make_shared<platform::PhotoLibrary>(folder.filePath("Photos"));
    StartedCamera camera;
    FlowScreen screen;
};

// The claim's upload has the claim's numbers in its path, the archive's has none; this is how the
// tests tell the two apart.
const QString kClaimForm = QStringLiteral("/ip-web/skader/one-click-claim/80001/7/claim-form");
const QString kArchiveForm = QStringLiteral("/ip-web/skader/one-click-claim/claim-form");

TEST_F(OneClickPhotoFlowTest, ADamagedCarPhotoIsUploadedSavedAndTheStepEnds)
{
    auto flow = flowWithPhoto(OneClickPhotoFlow::Step::DamagedCar);
    flow->usePhoto(false);
    EXPECT_TRUE(screen.states.empty()) << "no photo shown: nothing happens";

    flow->usePhoto(true);
    waitUntilSettled(*flow);
    // No Archiving here: that state belongs to the damage-report step.
    EXPECT_EQ(screen.states, (std::vector{State::Uploading, State::Saving, State::Done}));
    EXPECT_EQ(screen.finished, 1);
    EXPECT_TRUE(screen.alerts.empty());
    EXPECT_EQ(IncidentReporter::currentReporter().occDamagedCarResponse(), QStringLiteral("Takk, vi har mottatt bildet."));
    EXPECT_EQ(IncidentReporter::currentReporter().occDamagedCarImage(), library->localIdentifiers().value(0));
    EXPECT_EQ(uploadPaths(), QStringList{"/ip-web/skader/one-click-claim/80001/7/damaged-car"});
}

TEST_F(OneClickPhotoFlowTest, AMessageTheReportCannotHoldDoesNotStopTheStep)
{
    // No keeper: the current report cannot hold a damage-report message.
    auto flow = flowWithPhoto(OneClickPhotoFlow::Step::DamageReport);
    flow->usePhoto(true);
    waitUntilSettled(*flow);
    EXPECT_EQ(screen.states, (std::vector{State::Uploading, State::Archiving, State::Saving, State::Done}));
    EXPECT_EQ(screen.finished, 1);
    // Both the claim's and the archive's answer bring a message, and neither can be stored, hence
    // two log lines; the step still runs to Done.
    EXPECT_EQ(log->messages(LogLevel::Debug).count(QStringLiteral("No CIDamageReport to work with")), 2);
    EXPECT_EQ(uploadPaths(), (QStringList{kClaimForm, kArchiveForm}));
    EXPECT_EQ(IncidentReporter::currentReporter().occDamageReportImage(), library->localIdentifiers().value(0));
}

TEST_F(OneClickPhotoFlowTest, TheArchivesMessageIsTheLastKeptAndAFailedArchiveUploadAloneIsTriedAgain)
{
    // The keeper the car flow installs for every damage-report step.
    QStringList kept;
    OneClickPhotoFlow::installDamageReportMessageKeeper([&](IncidentReporter &, const QString &message) {
        kept << message;
        return true;
    });
    // The keeper is installed for all flows and holds a reference to the local list. The
    // destructor removes it even when an ASSERT leaves the test early, and before the list itself
    // is gone.
    struct Uninstall {
        ~Uninstall() { OneClickPhotoFlow::installDamageReportMessageKeeper({}); }
    } uninstall;
    auto flow = flowWithPhoto(OneClickPhotoFlow::Step::DamageReport);
    // Set before the photo is used, so it answers the claim's upload, which goes first.
    answerNextUploadWith(200, R"({"msg": "Bildet viser en bulk på døren."})");
    // The archive's upload is refused once.
    screen.onState = [&](State state) {
        // The alert list is empty only on the first attempt. On the retry the alert is already
        // recorded, so the archive's upload is left to succeed.
        if (state == State::Archiving && screen.alerts.empty())
            answerNextUploadWith(500, R"({"feilmelding": "EArkiv er nede"})");
    };
    flow->usePhoto(true);
    waitUntilSettled(*flow);
    ASSERT_EQ(screen.alerts.size(), 1u);
    EXPECT_EQ(screen.alerts[0].title, QStringLiteral("Beklager"));
    EXPECT_EQ(screen.alerts[0].message, QStringLiteral("Noe galt skjedde når vi skulle laste opp bildet til EArkiv."));
    EXPECT_EQ(screen.answersOfLastAlert(), (QStringList{"Prøv igjen", "Avbryt"}));
    EXPECT_EQ(flow->state(), State::Review);
    EXPECT_EQ(screen.finished, 0);

    // The claim has the photo already: only the archive's upload is repeated.
    screen.answer(QStringLiteral("Prøv igjen"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow->state() == State::Done; }, kWaitMs));
    EXPECT_EQ(uploadPaths(), (QStringList{kClaimForm, kArchiveForm, kArchiveForm}));
    // The refused attempt adds nothing, and the claim's message is not kept twice: one entry from
    // the claim, then one from the archive's successful retry.
    EXPECT_EQ(kept, (QStringList{"Bildet viser en bulk på døren.", "Takk, vi har mottatt bildet."}));
    EXPECT_EQ(screen.finished, 1);
}

TEST_F(OneClickPhotoFlowTest, ANewPhotoAfterAFailedArchiveUploadGoesToTheClaimToo)
{
    auto flow = flowWithPhoto(OneClickPhotoFlow::Step::DamageReport);
    screen.onState = [&](State state) {
        if (state == State::Archiving && screen.alerts.empty())
            answerNextUploadWith(500, R"({"feilmelding": "EArkiv er nede"})");
    };
    flow->usePhoto(true);
    waitUntilSettled(*flow);
    ASSERT_EQ(screen.alerts.size(), 1u);
    screen.answer(QStringLiteral("Avbryt"));
    // "Ta nytt bilde": back to the camera, the photo dropped; the next photo has reached neither.
    flow->rejectPhoto();
    EXPECT_EQ(flow->state(), State::Live);
    EXPECT_TRUE(camera.viewModel->capturedImages().empty());
    camera.takePhotos(1);
    flow->photoCaptured();
    flow->usePhoto(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow->state() == State::Done; }, kWaitMs));
    // Compare the retry of the same photo, which skips the claim: rejecting the photo also drops
    // the flow's memory of that upload, so the new one starts with the claim.
    EXPECT_EQ(uploadPaths(), (QStringList{kClaimForm, kArchiveForm, kClaimForm, kArchiveForm}));
}

TEST_F(OneClickPhotoFlowTest, FailuresReturnToTheReviewWithTheirAlert)
{
    auto flow = flowWithPhoto(OneClickPhotoFlow::Step::DamagedCar);
    answerNextUploadWith(500, R"({"feilmelding": "nei"})");
    flow->usePhoto(true);
    waitUntilSettled(*flow);
    ASSERT_EQ(screen.alerts.size(), 1u);
    EXPECT_EQ(screen.alerts[0].message, QStringLiteral("Noe galt skjedde når vi skulle laste opp bildet."));
    EXPECT_EQ(screen.answersOfLastAlert(), (QStringList{"Prøv igjen", "Avbryt"}));
    screen.answer(QStringLiteral("Avbryt"));
    EXPECT_EQ(flow->state(), State::Review);
    EXPECT_EQ(camera.viewModel->capturedImages().size(), 1u) << "the photo stays for another try";

    // The photo library cannot be used: the upload went, the saving did not.
    const QString linked = folder.filePath("Lenket");
    // The library's folder is a symbolic link to an existing directory, which makes saving fail
    // while the upload before it still succeeds.
    ASSERT_TRUE(QFile::link(QDir::tempPath(), linked));
    camera.viewModel->setPhotoLibrary(std::make_shared<platform::PhotoLibrary>(linked));
    flow->usePhoto(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.alerts.size() == 2; }, kWaitMs));
    EXPECT_EQ(screen.alerts[1].message, QStringLiteral("Noe galt skjedde når vi skulle lagre bildet."));
    // Unlike a failed upload, a failed save offers no retry in the alert; the customer uses the
    // photo again from Review.
    EXPECT_EQ(screen.answersOfLastAlert(), QStringList{"OK"});
    EXPECT_EQ(flow->state(), State::Review);
    EXPECT_EQ(screen.finished, 0);
    // Kept for the comparison at the end: two paths now and the same two after the last attempt
    // mean that only the saving was repeated.
    const QStringList uploadedOnce = uploadPaths();
    EXPECT_EQ(uploadedOnce.size(), 2) << "the refused upload and the one that went";

    // The photo library works again: using the photo saves it without sending it again.
    camera.viewModel->setPhotoLibrary(library);
    flow->usePhoto(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow->state() == State::Done; }, kWaitMs));
    EXPECT_EQ(screen.finished, 1);
    EXPECT_EQ(uploadPaths(), uploadedOnce);
}

} // namespace oneclickphotoflowtest
