#include "GivenAnswer.h"
#include "HostileRun.h"

#include "../car/CarCustomer.h"
#include "../car/CarFixtures.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/car/CIPSVWorkshopOrdering.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReporter.h"

using namespace ck;
using cartest::CarCustomer;
using hostiletest::Ending;
using hostiletest::FaultMatrix;
using hostiletest::Request;

namespace hostilecarruntest {

const QDateTime pickedDate(QDate(2026, 11, 30), QTime(9, 0));

class HostileCarRun : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        installCarFlow();
        hostiletest::shortenAnswerLimits();
    }
    void tearDownAfterCheck() override
    {
        testsupport::clearHostile(sandbox);
        hostiletest::restoreAnswerLimits();
        SandboxTest::tearDownAfterCheck();
    }

    static void reset() { IncidentReporter::currentReporter().prepareForCreatingReport(cartest::carRisc()); }

    // One car journey with these choices; ends when the customer left, got an error, or waits.
    static Ending journey(const QStringList &choices, const QString &workshop = {})
    {
        ChatController controller(ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter()));
        CarCustomer customer(controller, choices, pickedDate);
        customer.workshopToPick = workshop;
        controller.start();
        // How the journey ended, and in what time, is for the caller to judge (Ending::reached, the
        // case's time limit); a journey that did not end within the limit fails there.
        static_cast<void>(QTest::qWaitFor(
            [&] { return customer.leftChat || customer.stuck || !customer.modalFailures.isEmpty(); }, hostiletest::kCaseLimitMs));
        Ending ending;
        ending.transcript = customer.transcript.join(u'\n') + QStringLiteral("\nscreen failures: ") + customer.modalFailures.join(u',');
        ending.leftChat = customer.leftChat;
        ending.errorStep = customer.transcript.join(u'\n').contains(QLatin1String("offered error-event "));
        ending.screenFailure = !customer.modalFailures.isEmpty();
        ending.otherQuestion = customer.stuck && !ending.errorStep;
        return ending;
    }

    int postsTo(const QString &part) const
    {
        int count = 0;
        for (const auto &entry : sandbox.requests()) {
            const QJsonObject object = entry.toObject();
            count += object.value("method").toString() == QLatin1String("POST") && object.value("path").toString().contains(part);
        }
        return count;
    }

    void damageMatrix(int part);

    // A claim is kept only from an answer that was whole: when the claim's creation got a fault,
    // the report holds no claim, and no claim is ever created twice.
    void checkClaim(const Request &faulted, const QString &creationPath)
    {
        const auto report = IncidentReporter::currentReporter().currentReport();
        EXPECT_LE(postsTo(creationPath), 1);
        if (faulted.method == QLatin1String("POST") && faulted.path.contains(creationPath)) {
            EXPECT_FALSE(report && report->createdIncidentResponse) << "a claim kept from a broken answer";
        }
    }
};

// The damage journey makes the most requests: its matrix runs as two tests, each faulting every
// other request, so that they can run side by side.
void HostileCarRun::damageMatrix(int part)
{
    FaultMatrix matrix(sandbox, QStringLiteral("car damage, part %1 of 2").arg(part + 1));
    matrix.onlyPart(part, 2);
    matrix.run(
        [] {
            return journey({"q1-a1", "q1-a1", "q2-a1", "AR2000", "MV020", "STED:PARKERINGSPLASS", "KJENT_SKADEVOLDER:NEI", "q2-a1",
                            "q1-a1", "q1-a1-fq3-a2", "q1-a1-fq3-a2-fq1-a2", "q3-a2", "q4-a1", "q1-a1", "end-chat-action"},
                           QStringLiteral("W-1044"));
        },
        [this](const Request &faulted, const QString &, const Ending &) {
            checkClaim(faulted, QStringLiteral("/prosessguide/"));
            // The workshop case is kept only from a whole answer.
            if (faulted.path.endsWith(QLatin1String("/mv")) && faulted.path.contains(QLatin1String("/psv/"))) {
                const auto *orderable = dynamic_cast<CIPSVWorkshopOrderable *>(IncidentReporter::currentReporter().currentReport().get());
                EXPECT_FALSE(orderable && orderable->psvCaseId) << "a workshop case kept from a broken answer";
            }
        },
        &reset);
}

TEST_F(HostileCarRun, DamageWithPhotosAndAWorkshopOrderFirstPart)
{
    damageMatrix(0);
}

TEST_F(HostileCarRun, DamageWithPhotosAndAWorkshopOrderSecondPart)
{
    damageMatrix(1);
}

TEST_F(HostileCarRun, GlassWithTheWorkshopSearch)
{
    FaultMatrix matrix(sandbox, QStringLiteral("car glass"));
    matrix.run([] { return journey({"q1-a1", "q1-a2", "AR9000", "MV060", "q2-a2", "q3-a2", "q2-a3-fq1-a1"}, QStringLiteral("G-214")); },
               [this](const Request &faulted, const QString &, const Ending &) { checkClaim(faulted, QStringLiteral("/prosessguide/")); },
               &reset);
}

TEST_F(HostileCarRun, RoadsideByTheInsurer)
{
    FaultMatrix matrix(sandbox, QStringLiteral("car roadside"));
    matrix.run([] { return journey({"q1-a1", "q1-a2", "AR9100", "MV050", "q1-a1", "q3-a1"}); },
               [this](const Request &faulted, const QString &, const Ending &) {
                   checkClaim(faulted, QStringLiteral("/ip-web/skader/80001/2/mv"));
               },
               &reset);
}

// An answer to the claim's creation with one of its numbers an empty text, only blanks or other
// characters that show nothing, or "." or "..", is no claim: the customer meets it as an answer without the number (the chat's error step, or the
// roadside screen's failure where that screen creates the claim), and nothing is sent to an
// address with the claim's number left out, blank or climbed out of (the archive, the photos, the
// workshop or roadside order).
TEST_F(HostileCarRun, AClaimWithAnEmptyNumberEndsAtTheErrorStep)
{
    const QStringList damage{"q1-a1", "q1-a1", "q2-a1", "AR2000", "MV020", "STED:PARKERINGSPLASS", "KJENT_SKADEVOLDER:NEI",
                             "q2-a1", "q1-a1", "q1-a1-fq3-a2", "q1-a1-fq3-a2-fq1-a2", "q3-a2", "q4-a1", "q1-a1", "end-chat-action"};
    const QStringList roadside{"q1-a1", "q1-a2", "AR9100", "MV050", "q1-a1", "q3-a1"};
    struct Case {
        QStringList choices;
        QString workshop;
        QString creation;
        QByteArray answer;
    };
    const Case cases[] = {
        {damage, QStringLiteral("W-1044"), QStringLiteral("/prosessguide/"),
         R"({"forsikringsnr": "80001", "skadelopenr": "", "skadenr": "80001,", "egenandel": "4000"})"},
        {damage, QStringLiteral("W-1044"), QStringLiteral("/prosessguide/"),
         R"({"forsikringsnr": "", "skadelopenr": "5", "skadenr": "80001,5"})"},
        {roadside, {}, QStringLiteral("/ip-web/skader/80001/2/mv"), R"({"forsikringsnr": "80001", "skadelopenr": "", "skadenr": ""})"},
        {damage, QStringLiteral("W-1044"), QStringLiteral("/prosessguide/"),
         R"({"forsikringsnr": "80001", "skadelopenr": "   ", "skadenr": "80001,", "egenandel": "4000"})"},
        {roadside, {}, QStringLiteral("/ip-web/skader/80001/2/mv"),
         R"({"forsikringsnr": "80001", "skadelopenr": "\t", "skadenr": "\u00a0"})"},
        // Numbers that show nothing, or that an address drops or climbs out of.
        {damage, QStringLiteral("W-1044"), QStringLiteral("/prosessguide/"),
         R"({"forsikringsnr": "80001", "skadelopenr": "\u200b", "skadenr": "80001,5", "egenandel": "4000"})"},
        {damage, QStringLiteral("W-1044"), QStringLiteral("/prosessguide/"),
         R"({"forsikringsnr": "80001", "skadelopenr": "5", "skadenr": " \u2060\u00ad\u0007 ", "egenandel": "4000"})"},
        {roadside, {}, QStringLiteral("/ip-web/skader/80001/2/mv"), R"({"forsikringsnr": "80001", "skadelopenr": "..", "skadenr": "80001,.."})"},
        {roadside, {}, QStringLiteral("/ip-web/skader/80001/2/mv"), R"({"forsikringsnr": "80001", "skadelopenr": ".", "skadenr": "80001,."})"},
        {roadside, {}, QStringLiteral("/ip-web/skader/80001/2/mv"),
         R"({"forsikringsnr": "80001", "skadelopenr": "\u3164\u180e", "skadenr": "80001,\u200d"})"},
    };
    for (const Case &c : cases) {
        // The same answer without the numbers that are empty or blank: how the customer meets a claim
        // without its number.
        QString missing;
        for (const QByteArray &answer : {hostiletest::withoutBlankTexts(c.answer), c.answer}) {
            SCOPED_TRACE(answer.toStdString());
            testsupport::clearHostile(sandbox);
            reset();
            sandbox.clearRequests();
            ASSERT_TRUE(hostiletest::answerWith(sandbox, c.creation, QStringLiteral("POST"), answer));
            const Ending ending = journey(c.choices, c.workshop);
            EXPECT_TRUE(ending.errorStep || ending.screenFailure) << qPrintable(ending.transcript);
            if (missing.isEmpty())
                missing = ending.transcript;
            else
                EXPECT_EQ(ending.transcript.toStdString(), missing.toStdString());
            EXPECT_EQ(postsTo(c.creation), 1);
            const auto report = IncidentReporter::currentReporter().currentReport();
            EXPECT_FALSE(report && report->createdIncidentResponse) << qPrintable(report->createdIncidentResponse->description());
            ASSERT_TRUE(hostiletest::waitForQuiet(sandbox));
            const QStringList withoutTheNumber = hostiletest::withABlankSegment(sandbox.requests());
            EXPECT_TRUE(withoutTheNumber.isEmpty()) << qPrintable(withoutTheNumber.join(u'\n'));
        }
    }
}

} // namespace hostilecarruntest
