#include "GivenAnswer.h"
#include "HostileRun.h"

#include "../processguide/GuideCustomer.h"
#include "../travel/TravelTestSupport.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/travel/TIMasterChatEventStore.h"

#include <platform/location/LocationManager.h>

using namespace ck;
using hostiletest::Ending;
using hostiletest::FaultMatrix;
using hostiletest::Request;
using traveltest::TravelTest;

namespace hostiletravelruntest {

const QStringList kEmergencyHelpThenTheClaim = QStringList{"q1-a1", "q2-a2", "provider-14", "q5-a1", "q6-a2", "RE110",
                                                            "SYKDOM_TYPE:AKUTT", "SYMPTOMER=Feber og magesmerter",
                                                            "BEHANDLINGSDATO-show-date-action", "INNLAGT:NEI", "q2-a1"}
                                                + traveltest::kNoExpenses + QStringList{"q1-a1"};
const QStringList kGuideWithoutEmergencyHelp = QStringList{"q1-a2", "q1-a1", "RE1000", "RE120", "INNLEGGELSE_ARSAK:SKADE",
                                                           "SYKEHUS_NAVN=Hospiten Roca", "INNLAGT_DATO-show-date-action",
                                                           "UTSKREVET:JA", "HJEMTRANSPORT:NEI", "q2-a1"}
                                               + traveltest::kNoExpenses + QStringList{"q1-a1"};

class HostileTravelRun : public TravelTest {
protected:
    static void SetUpTestSuite()
    {
        TravelTest::SetUpTestSuite();
        platform::LocationManager::setNmeaReplayFile(QStringLiteral(SVK_TRAVEL_FIXTURES "/maspalomas.nmea"));
    }
    void SetUp() override
    {
        TravelTest::SetUp();
        hostiletest::shortenAnswerLimits();
    }
    void tearDownAfterCheck() override
    {
        testsupport::clearHostile(sandbox);
        hostiletest::restoreAnswerLimits();
        TravelTest::tearDownAfterCheck();
    }

    static bool locateTheTraveller()
    {
        platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
        LocationManager::sharedManager().startMonitoring();
        return QTest::qWaitFor([] { return LocationManager::sharedManager().userLocation().has_value(); }, kWaitMs);
    }

    static void reset() { IncidentReporter::currentReporter().prepareForCreatingReport(traveltest::sandboxTravelRisc()); }

    static Ending journey(const QStringList &choices)
    {
        ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
        guidetest::GuideCustomer customer(controller, choices);
        controller.start();
        // The caller judges how and when the journey ended (Ending::reached, the case's time limit).
        static_cast<void>(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, hostiletest::kCaseLimitMs));
        Ending ending;
        ending.transcript = customer.transcript.join(u'\n');
        ending.leftChat = customer.leftChat;
        ending.errorStep = ending.transcript.contains(QLatin1String("offered error-event "));
        ending.otherQuestion = customer.stuck && !ending.errorStep;
        return ending;
    }

    int postsTo(const QString &part) const
    {
        int count = 0;
        for (const auto &entry : requestsTo(part))
            count += entry.toObject().value("method").toString() == QLatin1String("POST");
        return count;
    }

    void emergencyHelpMatrix(int part);

    // The claim is kept only from a whole answer, and made once at most.
    void checkClaim(const Request &faulted, const QString &creationPath)
    {
        EXPECT_LE(postsTo(creationPath), 1);
        const auto report = IncidentReporter::currentReporter().currentReport();
        if (faulted.method == QLatin1String("POST") && faulted.path.contains(creationPath)) {
            EXPECT_FALSE(report && report->createdIncidentResponse) << "a claim kept from a broken answer";
        }
    }
};

// The journey with emergency help makes the most requests: its matrix runs as two tests, each
// faulting every other request, so that they can run side by side.
void HostileTravelRun::emergencyHelpMatrix(int part)
{
    ASSERT_TRUE(locateTheTraveller());
    FaultMatrix matrix(sandbox, QStringLiteral("travel emergency help, part %1 of 2").arg(part + 1));
    matrix.onlyPart(part, 2);
    matrix.run(
        [] { return journey(kEmergencyHelpThenTheClaim); },
        [this](const Request &faulted, const QString &, const Ending &) { checkClaim(faulted, QStringLiteral("/prosessguide/re/")); },
        &reset);
}

TEST_F(HostileTravelRun, EmergencyHelpThenTheClaimFirstPart)
{
    emergencyHelpMatrix(0);
}

TEST_F(HostileTravelRun, EmergencyHelpThenTheClaimSecondPart)
{
    emergencyHelpMatrix(1);
}

TEST_F(HostileTravelRun, TheGuideWithoutEmergencyHelp)
{
    FaultMatrix matrix(sandbox, QStringLiteral("travel guide"));
    matrix.run(
        [] { return journey(kGuideWithoutEmergencyHelp); },
        [this](const Request &faulted, const QString &, const Ending &) { checkClaim(faulted, QStringLiteral("/prosessguide/re/")); },
        &reset);
}

// An answer to the claim's creation with one of its numbers an empty text, only blanks or other
// characters that show nothing, or "." or "..", is no claim, in either guide: the customer gets the
// error step, as for the answer without that number, and nothing is asked of an address with the
// claim's number left out, blank or climbed out of (the claim details, the calculators).
TEST_F(HostileTravelRun, AClaimWithAnEmptyNumberEndsAtTheErrorStep)
{
    ASSERT_TRUE(locateTheTraveller());
    const QString creation = QStringLiteral("/prosessguide/re/");
    struct Case {
        QStringList choices;
        QByteArray answer;
    };
    const Case cases[] = {
        {kEmergencyHelpThenTheClaim, R"({"forsikringsnr": "72380952", "skadelopenr": "", "skadenr": "72380952,"})"},
        {kGuideWithoutEmergencyHelp, R"({"forsikringsnr": "72380952", "skadelopenr": "3", "skadenr": ""})"},
        {kEmergencyHelpThenTheClaim, R"({"forsikringsnr": "72380952", "skadelopenr": "   ", "skadenr": "72380952,"})"},
        {kGuideWithoutEmergencyHelp, R"({"forsikringsnr": "\t", "skadelopenr": "\u00a0", "skadenr": "72380952,3"})"},
        // Numbers that show nothing, or that an address drops or climbs out of.
        {kEmergencyHelpThenTheClaim, R"({"forsikringsnr": "72380952", "skadelopenr": "\u200b", "skadenr": "72380952,3"})"},
        {kGuideWithoutEmergencyHelp, R"({"forsikringsnr": "72380952", "skadelopenr": "..", "skadenr": "72380952,3"})"},
        {kGuideWithoutEmergencyHelp, R"({"forsikringsnr": "72380952", "skadelopenr": "\u3164 \u200e", "skadenr": "72380952,3"})"},
        {kEmergencyHelpThenTheClaim, R"({"forsikringsnr": "72380952", "skadelopenr": "3", "skadenr": "\u2060"})"},
    };
    for (const Case &c : cases) {
        for (const QByteArray &answer : {c.answer, hostiletest::withoutBlankTexts(c.answer)}) {
            SCOPED_TRACE(answer.toStdString());
            testsupport::clearHostile(sandbox);
            reset();
            sandbox.clearRequests();
            ASSERT_TRUE(hostiletest::answerWith(sandbox, creation, QStringLiteral("POST"), answer));
            const Ending ending = journey(c.choices);
            EXPECT_TRUE(ending.errorStep) << qPrintable(ending.transcript);
            EXPECT_EQ(postsTo(creation), 1);
            const auto report = IncidentReporter::currentReporter().currentReport();
            EXPECT_FALSE(report && report->createdIncidentResponse) << qPrintable(report->createdIncidentResponse->description());
            ASSERT_TRUE(hostiletest::waitForQuiet(sandbox));
            const QStringList withoutTheNumber = hostiletest::withABlankSegment(sandbox.requests());
            EXPECT_TRUE(withoutTheNumber.isEmpty()) << qPrintable(withoutTheNumber.join(u'\n'));
        }
    }
}

// After emergency help the chat asks only which kind of damage it was ("Hva slags skade gjelder
// det?"), with no way out of its own: a picker answer none of whose entries can be read ends at
// the error step, with its call, as a picker answer of another wrong shape does.
TEST_F(HostileTravelRun, APickerWithoutOneReadableIncidentEndsAtTheErrorStep)
{
    ASSERT_TRUE(locateTheTraveller());
    const QByteArray unreadable = R"([{}, {"kode": "RE1000", "tekst": "Sykdom"}, {"kode": null, "ulykkestyper": [null]}])";
    for (const QString &fault : {QStringLiteral("array"), QStringLiteral("given")}) {
        SCOPED_TRACE(fault.toStdString());
        testsupport::clearHostile(sandbox);
        reset();
        sandbox.clearRequests();
        // The picker is the first of the claim's requests below /prosessguide/, and the only one
        // made when it fails.
        ASSERT_TRUE(fault == QLatin1String("given")
                        ? hostiletest::answerWith(sandbox, QStringLiteral("/prosessguide/"), QStringLiteral("GET"), unreadable)
                        : testsupport::setHostile(sandbox, fault, QStringLiteral("/prosessguide/"), QStringLiteral("GET")));
        const Ending ending = journey(kEmergencyHelpThenTheClaim);
        EXPECT_TRUE(ending.transcript.contains(QStringLiteral("offered error-event [error-event-action]")))
            << qPrintable(ending.transcript);
        EXPECT_FALSE(ending.transcript.contains(QStringLiteral("Hva slags skade gjelder det?"))) << qPrintable(ending.transcript);
        EXPECT_EQ(testsupport::hostileHits(sandbox), 1);
        ASSERT_TRUE(hostiletest::waitForQuiet(sandbox));
    }
}

} // namespace hostiletravelruntest
