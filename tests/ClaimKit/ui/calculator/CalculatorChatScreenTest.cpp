// The calculator step in the chat screen, offscreen: the customer reads each calculator's question
// and answers with its buttons; a calculator list the back end fails to give is an error the
// customer sees in the chat. Screenshots go to the test output folder.
#include "../chat/ChatScreenDriver.h"
#include "../../calculator/CalculatorSteps.h"
#include "../../chat/RiscFixtures.h"
#include "../../core/SandboxFixture.h"

#include "ClaimKit/chat/IncidentReporter.h"

using chatui::ChatScreenDriver;

namespace calculatorchatscreentest {

const QString kMedical = QStringLiteral("bot: Har du hatt noen medisinske utgifter i forbindelse med denne saken?");
const QString kTransport = QStringLiteral("bot: Har du hatt utgifter knyttet til transport i forbindelse med denne saken?");

// The chat screen at the travel claim's calculator step: the claim of a doctor's visit abroad has
// been created (at the sandbox, or from the demo data) before the step starts.
class CalculatorScreen : public SandboxTest {
protected:
    std::unique_ptr<ChatScreenDriver> openChat(const QString &prefix)
    {
        auto chat = std::make_unique<ChatScreenDriver>(std::make_shared<calctest::CalculatorOnly>(), prefix);
        // The screen prepared the reporter for its own risk; the step runs for a travel claim.
        ck::IncidentReporter &reporter = ck::IncidentReporter::currentReporter();
        auto risc = chattest::RiscFixtures::travelRisc();
        risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380952"));
        risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("83027466"));
        reporter.prepareForCreatingReport(risc);
        reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::topLevel("RE1000"));
        reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::subLevel("RE110", "PG-RE110", "SYKDOM"));
        EXPECT_FALSE(reporter.generateReportFromIncidentPickerChoices());
        bool done = false;
        reporter.currentReport()->createIncident(reporter, [&](bool success, ck::OptionalError) {
            EXPECT_TRUE(success);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        return chat;
    }
};

TEST_F(CalculatorScreen, EachCalculatorIsAskedAndTheChatGoesOn)
{
    host->demo = true;
    auto chat = openChat(QStringLiteral("calculator"));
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
    EXPECT_EQ(chat->transcript(), (QStringList{"bot: Skademeldingen er sendt", kMedical, "customer: Nei", kTransport,
                                               "customer: Nei", "bot: Neste steg"}));
    EXPECT_TRUE(backEndRequests().isEmpty());
}

TEST_F(CalculatorScreen, AFailedCalculatorFetchIsShownAsTheErrorStep)
{
    auto chat = openChat(QStringLiteral("calculator-failed"));
    testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/erstatningskalkulator/next-answer?method=GET&status=503",
                            testsupport::SandboxProcess::caFile(), "PUT", R"({"feilmelding":"Utilgjengelig"})");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton("error-event-action") != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("error-step"));
    EXPECT_FALSE(chat->transcriptHas(kMedical));
    EXPECT_FALSE(chat->transcriptHas("bot: Neste steg"));
    // Nothing saved, nothing archived.
    for (const auto &entry : backEndRequests()) {
        const QString path = entry.toObject().value("path").toString();
        if (path.contains("/erstatningskalkulator/") || path.contains("/arkiv/")) {
            EXPECT_EQ(entry.toObject().value("method").toString(), QStringLiteral("GET")) << qPrintable(path);
        }
    }
}

} // namespace calculatorchatscreentest
