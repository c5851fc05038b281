/*
 * Plays whole chats from a fixed list of choices: a CustomerDriver answers the events a
 * ChatController produces from the shared steps store, and the tests then check the transcript,
 * the reporter's state and what the sandbox received. A run needs its order kept: the reporter is
 * prepared with a risk, store, controller and driver are made, then the controller is started and
 * the test waits until the driver is through or stuck. The reporter from currentReporter() is
 * shared by the tests, so SetUp prepares it anew.
 */
#include "ChatTestSupport.h"
#include "CustomerDriver.h"
#include "RiscFixtures.h"
#include "SharedStepsStore.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <HttpsFetch.h>
#include <LateTrafficCheck.h>

#include <QJsonDocument>

using namespace ck;
using chattest::CustomerDriver;
using chattest::RiscFixtures;

namespace headlessruntest {

// The day the driver picks when a run answers "q1-a2". It comes back as "17. mai 2016" in the
// bot's reply and as 2016-05-17 in the request. With "q1-a1" the claim gets today's date and this
// value goes unused.
const QDateTime pickedDate(QDate(2016, 5, 17), QTime(10, 0));

class HeadlessRun : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // Preparing again also drops the choices already registered, so a run does not start with
        // the codes of the one before it.
        IncidentReporter::currentReporter().prepareForCreatingReport(RiscFixtures::carRisc());
    }

    // The workshop order of the car flow runs between the save step and the summary; it is not
    // part of these steps, so the run chooses the workshop where the summary needs it.
    static void chooseWorkshopFor(const ChatEventPtr &event)
    {
        // The driver calls this for other events as well, and those must pass untouched.
        if (event->id != QStringLiteral("end-of-chat-status-card"))
            return;
        // A report that takes no workshop, or no report at all, makes the cast give null, and then
        // nothing is set.
        if (auto *orderable = dynamic_cast<CIPSVWorkshopOrderable *>(IncidentReporter::currentReporter().currentReport().get()))
            orderable->selectedWorkshop = CIPSVWorkshop{"7", "Byens Bilverksted", "Verkstedveien 2", "0580", "Oslo", "22000000"};
    }

public:
    // Public because the lambdas in FailuresEndInTheErrorStep call it through a HeadlessRun
    // reference, which protected access from the test's own derived class does not allow.
    QString sandboxUrl(const char *path) const { return sandbox.baseUrl() + QString::fromLatin1(path); }

protected:
    // Finds the first recorded POST to the process guide and parses its body, which is kept as
    // text inside the entry and so needs a second parse. The method is compared too, since the
    // picker is fetched with GET under the same path. Without a match the result is an empty
    // object, and the caller's comparisons fail on empty texts.
    QJsonObject createdIncidentBody() const
    {
        for (const auto &entry : backEndRequests()) {
            const QJsonObject object = entry.toObject();
            if (object.value("method").toString() == "POST" && object.value("path").toString().contains("/prosessguide/"))
                return QJsonDocument::fromJson(object.value("body").toString().toUtf8()).object();
        }
        return {};
    }
};

TEST_F(HeadlessRun, SharedStepsFromTheDateToTheSummary)
{
    ChatController controller(std::make_shared<chattest::SharedStepsStore>());
    CustomerDriver customer(controller, {"q1-a2", "AR1000", "MV004", "q2-a1", "end-chat-action"}, pickedDate);
    // Set before start(), so that the hook is in place when the summary card comes up.
    customer.beforePreparing = chooseWorkshopFor;
    controller.start();
    // Waiting for either outcome lets a run that has gone astray report its transcript at once
    // instead of using up kWaitMs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.transcript.contains("customer: Avslutt") || customer.stuck; }, kWaitMs))
        << qPrintable(customer.transcript.join('\n'));
    ASSERT_FALSE(customer.stuck) << qPrintable(customer.transcript.join('\n'));
    EXPECT_TRUE(customer.leftChat);

    const IncidentReporter &reporter = IncidentReporter::currentReporter();
    auto report = reporter.currentReport();
    ASSERT_TRUE(report && report->createdIncidentResponse);
    const QString claimNumber = report->createdIncidentResponse->claimNumber;
    // The whole transcript is compared, so order, texts and offered ids are all fixed. The five
    // choices give the five "customer:" lines. Ids such as q1 return because each step numbers its
    // own events; they are not unique within a chat.
    EXPECT_EQ(customer.transcript, (QStringList{
        "bot q1: Når skjedde skaden?",
        "offered q1 [q1-a1,q1-a2]",
        "modal q1-a2-fq1",
        "customer: En annen dag",
        "bot q1-a2-fq2: Takk! Da noterer jeg at skaden skjedde 17. mai 2016.",
        "bot q1: Hva har skjedd?\n\nVelg det som passer best.",
        "offered q1 [AR1000,AR2000,AR9000,AR9100,q1-a1]",
        "customer: Kollisjon eller påkjørsel",
        "bot q2: Hva slags skade gjelder det?",
        "offered q2 [MV004,MV005,MV007,MV010]",
        "customer: Kollisjon med annet kjøretøy",
        "bot q1: Takk for svarene! Nå sender jeg skademeldingen din til oss.",
        "bot q2: Skademeldingen er sendt, og saken din er registrert hos oss.\n\nVil du fortsette, eller er du ferdig for nå?",
        "offered q2 [q2-a1,end-chat-action]",
        "customer: Fortsett",
        "card end-of-chat-status-card",
        "bot q1: Det var alt! Du finner saken din under skadene dine i oversikten.\n\nHa en fin dag videre.",
        "offered q1 [end-chat-action]",
        "customer: Avslutt",
    })) << qPrintable(customer.transcript.join('\n'));

    // The answers are in the reporter and reached the back end as given.
    EXPECT_EQ(reporter.incidentPickerChoices(),
              (std::vector<IncidentPickerChoice>{IncidentPickerChoice::topLevel("AR1000"),
                                                 IncidentPickerChoice::subLevel("MV004", "PG-MV004", "KOLLISJON")}));
    // The top-level choice decides the class of the report: AR1000 gives an AR1000Report.
    EXPECT_TRUE(std::dynamic_pointer_cast<AR1000Report>(report));
    EXPECT_EQ(report->incidentDate, pickedDate);
    const QJsonObject answers = createdIncidentBody().value("besvarelse").toObject();
    // Only the day is sent; the 10:00 in pickedDate is left out.
    EXPECT_EQ(answers.value("skadedato").toString(), QStringLiteral("2016-05-17"));
    EXPECT_EQ(answers.value("hendelsekode").toString(), QStringLiteral("AR1000"));
    EXPECT_EQ(answers.value("ulykkeskode").toString(), QStringLiteral("MV004"));
    EXPECT_EQ(answers.value("ulykkesgruppe").toString(), QStringLiteral("KOLLISJON"));
    EXPECT_EQ(answers.value("regnr").toString(), QStringLiteral("AB12345"));

    // The summary's card shows the incident the back end created.
    const auto &card = controller.previousEvent()->embedableContent;
    // The closing question is the last event, so the card is on the one before it. Both pointers
    // are asserted because the next line goes through them.
    ASSERT_TRUE(card && card->carCardData());
    auto source = card->carCardData()->nextStepCard;
    ASSERT_TRUE(source);
    EXPECT_EQ(source->claimNumber(), claimNumber);
    EXPECT_TRUE(claimNumber.startsWith(QStringLiteral("80001,")));
    // The name set by chooseWorkshopFor reaches the card through the current report.
    EXPECT_EQ(source->workshop().name, QStringLiteral("Byens Bilverksted"));
}

// The steps work on the claim they were made with: the framework's claim, left without a risk,
// is neither read nor changed.
TEST_F(HeadlessRun, StepsWorkOnTheClaimTheyAreGiven)
{
    IncidentReporter &framework = IncidentReporter::currentReporter();
    // Takes away the car risk that SetUp gave, so a step that turned to this reporter would have
    // no risk to work with.
    framework.prepareForCreatingReport(nullptr);
    // Declared before the controller and therefore destroyed after it, so the steps do not outlive
    // the claim they work on.
    IncidentReporter claim;
    claim.prepareForCreatingReport(RiscFixtures::carRisc());
    ChatController controller(std::make_shared<chattest::SharedStepsStore>(claim));
    // "end-chat-action" is already offered once the report is sent, so this run leaves there and
    // never reaches the summary.
    CustomerDriver customer(controller, {"q1-a1", "AR1000", "MV004", "end-chat-action"}, pickedDate);
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, kWaitMs))
        << qPrintable(customer.transcript.join('\n'));
    ASSERT_FALSE(customer.stuck) << qPrintable(customer.transcript.join('\n'));
    // The claim's photos go to the archive once the chat has ended: settled before it is read.
    EXPECT_TRUE(testsupport::waitUntilSettled({}, kWaitMs));

    EXPECT_EQ(claim.incidentPickerChoices(),
              (std::vector<IncidentPickerChoice>{IncidentPickerChoice::topLevel("AR1000"),
                                                 IncidentPickerChoice::subLevel("MV004", "PG-MV004", "KOLLISJON")}));
    ASSERT_TRUE(claim.currentReport());
    EXPECT_TRUE(claim.currentReport()->createdIncidentResponse);
    EXPECT_EQ(claim.incidentDate().date(), QDate::currentDate());
    EXPECT_FALSE(framework.preparedRisc());
    EXPECT_FALSE(framework.currentReport());
    EXPECT_TRUE(framework.incidentPickerChoices().empty());
}

// Here stuck is the expected end: the choices are used up while the error step still offers its
// action. The last three transcript lines are then the line named by the case, the error text and
// the offer.
TEST_F(HeadlessRun, FailuresEndInTheErrorStep)
{
    struct Case {
        const char *name;
        std::function<void(HeadlessRun &)> breakIt;
        QStringList choices;
        const char *lastShown;
    };
    const Case cases[] = {
        // The picker cannot be fetched: a store error.
        {"no network", [](HeadlessRun &) {
             // Connections to the host are redirected to port 1 on the local machine. The date
             // step needs no fetch, so its confirmation is still shown before the picker fails.
             platform::DevelopmentOverrides::shared().connectTo = {QStringLiteral("www.solvarkin.test:443:127.0.0.1:1")};
         }, {"q1-a1"}, "bot q1-a2-fq2"},
        // The back end refuses the report: the save step's row goes and the error step follows.
        {"refused submission", [](HeadlessRun &test) {
             // Planted before the chat starts; the sandbox keeps it for the next incident sent in.
             // ASSERT_EQ leaves only this lambda, so the loop goes on with the failure recorded.
             auto result = testsupport::httpsFetch(test.sandboxUrl("/__sandbox/incidents/next-answer"),
                                                   testsupport::SandboxProcess::caFile(), "PUT", R"({"feilmelding": "Nei"})");
             ASSERT_EQ(result.status, 200);
         }, {"q1-a1", "AR2000", "MV020"}, "row removed q2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SandboxTest::SetUp(); // the sandbox's host mapping again
        IncidentReporter::currentReporter().prepareForCreatingReport(RiscFixtures::carRisc());
        ChatController controller(std::make_shared<chattest::SharedStepsStore>());
        CustomerDriver customer(controller, c.choices, pickedDate);
        // After SetUp, which would put the host mapping back, and before start(), so that the run
        // meets the failure.
        c.breakIt(*this);
        controller.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return customer.stuck; }, kWaitMs)) << qPrintable(customer.transcript.join('\n'));
        const QStringList &t = customer.transcript;
        // Guards the indexing from the end below.
        ASSERT_GE(t.size(), 3);
        EXPECT_TRUE(t[t.size() - 3].startsWith(QString::fromLatin1(c.lastShown))) << qPrintable(t.join('\n'));
        EXPECT_TRUE(t[t.size() - 2].startsWith(QStringLiteral("bot error-event: Oisann"))) << qPrintable(t.join('\n'));
        EXPECT_EQ(t.last(), QStringLiteral("offered error-event [error-event-action]"));
        EXPECT_TRUE(log->messages(LogLevel::Error).join('\n').contains(QStringLiteral("ERROR: ")));
    }
}

} // namespace headlessruntest
