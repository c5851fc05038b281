// The damage-report photo of the car flow: the camera screen's flow, as the installed car flow sets
// it up, against the sandbox back end, and what the chat step after the photo then says.
#include "CarFixtures.h"
#include "../capture/CaptureTestSupport.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/capture/OneClickPhotoFlow.h"
#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/car/OCCDamageReportContentProviderStore.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <platform/photos/PhotoLibrary.h>

#include <QTemporaryDir>

using namespace ck;
using State = OneClickPhotoFlow::State;

namespace damagereportphototest {

// Takes the place of the camera screen: it passes each state on to the test and counts the alerts,
// but shows nothing and asks nothing.
class QuietScreen : public OneClickPhotoFlow::Screen {
public:
    void showState(State state) override
    {
        // The hook is optional and runs within the flow's own call, so a test can prepare
        // something before the flow goes on from that state.
        if (onState)
            onState(state);
    }
    void presentAlert(const CustomerQuestion &) override { ++alerts; }
    void finish() override {}

    std::function<void(State)> onState;
    int alerts = 0;
};

class DamageReportPhoto : public SandboxTest {
protected:
    // Sets the body that the sandbox gives, with status 200, to the next upload. It must be called
    // before that upload is sent. The assertion ends only this helper, not the test that calls it.
    void answerNextUploadWith(const QByteArray &body)
    {
        const auto result = testsupport::httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/one-click-claim/next-answer?status=200"),
                                                    testsupport::SandboxProcess::caFile(), "PUT", body);
        ASSERT_EQ(result.status, 200);
    }
};

// What "q3" shows in place of "{message}".
QString shownMessage()
{
    // A starting text of its own keeps "no text content" apart from an empty message.
    QString shown = QStringLiteral("(no content)");
    OCCDamageReportContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider(QStringLiteral("q3"))->prepareContent(
        [&](EmbedableContentPtr content, OptionalError) {
            if (auto text = std::dynamic_pointer_cast<EmbedableTextContent>(content); text && text->embedableText())
                shown = text->embedableText()->value(QStringLiteral("{message}"));
        });
    return shown;
}

TEST_F(DamageReportPhoto, TheBackEndsMessageReachesTheChat)
{
    installCarFlow();
    auto report = cartest::reportFor(QStringLiteral("AR2000"), QStringLiteral("MV020"));
    // No save step runs in this test, so the response to a created incident is filled in by hand.
    report->createdIncidentResponse = CreatedIncidentResponse{"80001", "7", std::nullopt, "80001,7"};
    EXPECT_EQ(shownMessage(), QStringLiteral("Takk.")) << "no message yet";

    QTemporaryDir folder;
    capturetest::StartedCamera camera;
    camera.viewModel->setPhotoLibrary(std::make_shared<platform::PhotoLibrary>(folder.filePath("Photos")));
    QuietScreen screen;
    // The archive's answer carries the message the customer is to read.
    screen.onState = [&](State state) {
        // Queued only on reaching this state, so that an upload made earlier in the flow cannot
        // use up the prepared answer.
        if (state == State::Archiving)
            answerNextUploadWith(R"({"msg": "Skjemaet er lest. Vi tar kontakt om noe mangler."})");
    };
    // The camera and the screen are passed by reference and declared before the flow, so they are
    // destroyed after it.
    OneClickPhotoFlow flow(OneClickPhotoFlow::Step::DamageReport, IncidentReporter::currentReporter(), *camera.viewModel, screen);
    camera.takePhotos(1);
    flow.photoCaptured();
    flow.usePhoto(true);
    // Runs the event loop while the uploads are under way. An alert ends the wait early, and the
    // next check then shows the state the flow stopped in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.state() == State::Done || screen.alerts > 0; }, kWaitMs));
    ASSERT_EQ(flow.state(), State::Done);

    // The message is checked on the report first and in the chat step after, so a failure tells
    // whether it was not stored or not shown.
    EXPECT_EQ(dynamic_cast<CIDamageReport &>(*report).damageReportMessage,
              QStringLiteral("Skjemaet er lest. Vi tar kontakt om noe mangler."));
    EXPECT_EQ(shownMessage(), QStringLiteral("Skjemaet er lest. Vi tar kontakt om noe mangler."));
}

} // namespace damagereportphototest
