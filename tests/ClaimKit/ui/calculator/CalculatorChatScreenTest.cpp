// The calculator step in the chat screen, offscreen: the customer reads each calculator's question
// and answers with its buttons; when the back end fails to give the calculator list the customer is
// told that expenses can be sent later, and the chat goes on. Screenshots go to the test output folder.
#include "../chat/ChatScreenDriver.h"
#include "../../calculator/CalculatorSteps.h"
#include "../../chat/RiscFixtures.h"
#include "../../core/SandboxFixture.h"

#include "ClaimKit/chat/IncidentReporter.h"

using chatui::ChatScreenDriver;

namespace calculatorchatscreentest {

// Whole transcript lines, speaker included, because the tests also compare the full conversation
// in order.
const QString kMedical = QStringLiteral("bot: Har du hatt noen medisinske utgifter i forbindelse med denne saken?");
const QString kTransport = QStringLiteral("bot: Har du hatt utgifter knyttet til transport i forbindelse med denne saken?");

// The chat screen at the travel claim's calculator step: the claim of a doctor's visit abroad has
// been created (at the sandbox, or from the demo data) before the step starts.
class CalculatorScreen : public SandboxTest {
protected:
    // Hands back a chat whose travel claim has already been created, with the reporter's choices
    // registered and its report generated along the way. A test that needs demo mode must set it
    // before calling this, as the creation happens in here; faults meant for the calculator step
    // are planted afterwards.
    std::unique_ptr<ChatScreenDriver> openChat(const QString &prefix)
    {
        // Comes first because making the screen prepares the shared reporter for another risk;
        // done later, it would replace the travel claim set up below.
        auto chat = std::make_unique<ChatScreenDriver>(std::make_shared<calctest::CalculatorOnly>(), prefix);
        // The screen prepared the reporter for its own risk; the step runs for a travel claim.
        ck::IncidentReporter &reporter = ck::IncidentReporter::currentReporter();
        auto risc = chattest::RiscFixtures::travelRisc();
        risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380952"));
        risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("83027466"));
        reporter.prepareForCreatingReport(risc);
        reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::topLevel("RE1000"));
        reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::subLevel("RE110", "PG-RE110", "SYKDOM"));
        // A false result means the report was generated, and the next step dereferences that
        // report.
        EXPECT_FALSE(reporter.generateReportFromIncidentPickerChoices());
        bool done = false;
        reporter.currentReport()->createIncident(reporter, [&](bool success, ck::OptionalError) {
            EXPECT_TRUE(success);
            done = true;
        });
        // The creation reports back through a callback, so the event loop is turned until it has
        // come; the calculator step needs a claim that exists. `done` is captured by reference and
        // has to stay in scope during the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        return chat;
    }
};

TEST_F(CalculatorScreen, EachCalculatorIsAskedAndTheChatGoesOn)
{
    // Set before openChat(), which already creates the claim: the check at the end allows no back
    // end request at all, the creation included.
    host->demo = true;
    auto chat = openChat(QStringLiteral("calculator"));
    // Both buttons must be there before the picture is taken, and the text check further down
    // dereferences one of them.
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton("MEDISINSK-affermative") && chat->answerButton("MEDISINSK-negative"); }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("first-question"));
    EXPECT_TRUE(chat->transcriptHas(kMedical));
    EXPECT_EQ(chat->answerButton("MEDISINSK-affermative")->text(), QStringLiteral("Ja"));

    ASSERT_TRUE(chat->answer("MEDISINSK-negative"));
    ASSERT_TRUE(chat->answer("TRANSPORT-negative")) << qPrintable(chat->transcript().join('\n'));
    ASSERT_TRUE(chat->waitFor([&] { return chat->transcriptHas("bot: Neste steg"); })) << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("answered"));
    // Comparing the entire conversation also catches an extra question, a repeated line or a wrong
    // order, which looking for single lines would miss.
    EXPECT_EQ(chat->transcript(), (QStringList{"bot: Skademeldingen er sendt", kMedical, "customer: Nei", kTransport,
                                               "customer: Nei", "bot: Neste steg"}));
    EXPECT_TRUE(backEndRequests().isEmpty());
}

TEST_F(CalculatorScreen, AFailedCalculatorFetchIsToldAndTheClaimGoesOn)
{
    auto chat = openChat(QStringLiteral("calculator-unavailable"));
    // Planted once the claim exists, so that its creation is left alone. The fault is limited to
    // GET because the step still posts to the same service afterwards, to save the claim without
    // expenses.
    testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/erstatningskalkulator/next-answer?method=GET&status=503",
                            testsupport::SandboxProcess::caFile(), "PUT", R"({"feilmelding":"Utilgjengelig"})");
    ASSERT_TRUE(chat->waitFor([&] { return chat->transcriptHas("bot: Neste steg"); }))
        << qPrintable(chat->transcript().join('\n')) << qPrintable(log->allText());
    chat->settle();
    chat->shot(QStringLiteral("told"));
    EXPECT_EQ(chat->transcript(), (QStringList{"bot: Skademeldingen er sendt",
                                               "bot: Skademeldingen din er registrert, men jeg fikk ikke hentet spørsmålene om "
                                               "utgifter nå. Har du hatt utgifter, kan du sende dem til oss senere.",
                                               "bot: Neste steg"}));
    // No such button means the failed fetch did not lead to the error step.
    EXPECT_EQ(chat->answerButton("error-event-action"), nullptr);
    // Saved without expenses, then archived.
    QStringList posts;
    for (const auto &entry : backEndRequests()) {
        const QString path = entry.toObject().value("path").toString();
        // Other back end traffic, such as the posted claim itself, is passed over; only the save
        // and the archiving are of interest.
        if (entry.toObject().value("method").toString() == "POST" && (path.contains("/erstatningskalkulator/") || path.contains("/arkiv/")))
            posts << path.section('/', 3, 4);
    }
    // The list is ordered, so this requires one save and one archiving, with the save first.
    EXPECT_EQ(posts, (QStringList{"erstatningskalkulator/re", "skademelding/arkiv"}));
}

TEST_F(CalculatorScreen, AFailedArchiveIsAskedAboutInTheChatAndTheRetryGoesOn)
{
    auto chat = openChat(QStringLiteral("calculator-archive-failed"));
    // An empty calculator list is a successful answer with nothing to ask, which takes the chat to
    // the archiving without any customer input.
    testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/erstatningskalkulator/next-answer?method=GET&status=200",
                            testsupport::SandboxProcess::caFile(), "PUT", "[]");
    // Planted before the wait below, during which the step reaches the archive. The retry is
    // expected to get through without anything more being planted.
    testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/incidents/archive-next-answer?status=500",
                            testsupport::SandboxProcess::caFile(), "PUT", R"({"feilmelding":"Arkivet er nede"})");
    // The conversation halts at this button until the customer answers, so its appearance is what
    // the test waits for, and not the next step's line.
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton("archive-retry") != nullptr; }))
        << qPrintable(chat->transcript().join('\n')) << qPrintable(log->allText());
    chat->settle();
    chat->shot(QStringLiteral("retry"));
    EXPECT_EQ(chat->answerButton("archive-retry")->text(), QStringLiteral("Prøv igjen"));
    EXPECT_TRUE(chat->transcriptHas("bot: Skademeldingen din er lagret, men jeg fikk ikke lagt den i arkivet. Vil du prøve igjen?"))
        << qPrintable(chat->transcript().join('\n'));
    ASSERT_TRUE(chat->answer("archive-retry"));
    ASSERT_TRUE(chat->waitFor([&] { return chat->transcriptHas("bot: Neste steg"); })) << qPrintable(chat->transcript().join('\n'));
    // The archive failure is handled by its own retry question and never offers the general error
    // step's button.
    EXPECT_EQ(chat->answerButton("error-event-action"), nullptr);
}

} // namespace calculatorchatscreentest
