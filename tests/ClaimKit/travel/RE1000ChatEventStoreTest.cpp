/*
 * Covers the last part of the travel chat, where the saved claim's details become a summary card
 * and the buttons leave the chat or call for help. The tests choose a sandbox scenario, fetch the
 * card through the content provider and compare card, error text and requests. A fetch needs a
 * current report with a running number, so the error cases run before the claim is saved.
 */
#include "TravelTestSupport.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/travel/RE1000ChatEventStore.h"
#include "ClaimKit/travel/TravelCardData.h"

#include <typeinfo>

using namespace ck;
using traveltest::TravelTest;

namespace re1000chateventstoretest {

class ClaimDetails : public TravelTest {
protected:
    // Holds what one preparation gave: a card, or an error text, and how often the completion was
    // called.
    struct Outcome {
        std::shared_ptr<const TravelInsuranceSummaryCardDataSource> card;
        QString error;
        int completions = 0;
    };

    // Makes a new provider for each call, so the second fetch sees the scenario and report of that
    // moment. It waits for the completion, because the lambda writes to a local.
    Outcome fetch()
    {
        Outcome outcome;
        RE1000ContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q1")->prepareContent([&](EmbedableContentPtr content, OptionalError error) {
            ++outcome.completions;
            if (error)
                outcome.error = error->description();
            if (const TravelCardData *card = content ? content->travelCardData() : nullptr)
                outcome.card = card->summaryCard;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.completions > 0; }, kWaitMs));
        return outcome;
    }

    // A saved travel claim, as the save step leaves it.
    std::shared_ptr<TIGenericReport> savedClaim()
    {
        auto report = startEmergencyHelp();
        CreatedIncidentResponse created;
        created.insuranceNumber = "72380952";
        created.claimRunningNumber = "4711";
        created.claimNumber = "72380952,4711";
        report->createdIncidentResponse = created;
        return report;
    }
};

TEST_F(ClaimDetails, TheCardShowsTodaysPayoutsOrTheClaimNumber)
{
    EXPECT_EQ(fetch().error, "No TIGenericReport to work with");
    auto report = startEmergencyHelp();
    // A started report is not enough: the claim's details are looked up by the running number,
    // which comes with the save response.
    EXPECT_EQ(fetch().error, "No running number to work with");
    savedClaim();

    // Only the payouts made today count, not those of the same day of another month.
    useScenario("details-today");
    Outcome paid = fetch();
    ASSERT_TRUE(paid.card) << qPrintable(paid.error);
    EXPECT_TRUE(paid.card->approved());
    EXPECT_EQ(paid.card->paymentValue(), "1200");
    EXPECT_EQ(paid.card->processingTime(), "1,6");
    EXPECT_EQ(paid.card->claimNumber(), "72380952,4711");
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains("Erstatning på kr. 1200 ble prosessert på 1,6 sekunder."));

    useScenario("details-refused");
    Outcome refused = fetch();
    // A refusal is a normal answer with a card, unlike the broken details below, which give an
    // error and no card.
    ASSERT_TRUE(refused.card);
    EXPECT_FALSE(refused.card->approved());
    EXPECT_EQ(refused.card->paymentValue(), "0");
    EXPECT_EQ(refused.card->processingTime(), "0");

    useScenario("details-broken");
    Outcome broken = fetch();
    EXPECT_EQ(broken.completions, 1);
    EXPECT_FALSE(broken.card);
    EXPECT_EQ(broken.error, "No status or available payouts");

    // The insurer's own route: the details of the claim by insurance and running number.
    travelHost->baseURL = QUrl("https://www.solvarkin.test/");
    // Earlier fetches are forgotten here, so the count below is that of the one fetch that
    // follows.
    sandbox.clearRequests();
    EXPECT_TRUE(fetch().card);
    const QJsonArray asked = requestsTo("/ip-web/skader/72380952/4711");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toObject().value("method").toString(), "GET");
}

TEST_F(ClaimDetails, CommandsLeaveOrCallForHelp)
{
    RE1000CommandProviderStore store;
    const auto leaves = store.actionCommandProvider("q1-a1");
    const auto alsoLeaves = store.actionCommandProvider("q2-a3");
    ASSERT_TRUE(leaves && alsoLeaves);
    const auto &leave = *leaves;
    const auto &alsoLeave = *alsoLeaves;
    EXPECT_EQ(typeid(leave), typeid(LeaveChatCommand));
    EXPECT_EQ(typeid(alsoLeave), typeid(LeaveChatCommand));
    // Ids without a command give null, and the lookup minds case: "Q2-A1" is not "q2-a1".
    EXPECT_FALSE(store.actionCommandProvider("q1-a2"));
    EXPECT_FALSE(store.actionCommandProvider("Q2-A1"));
    bool completed = false;
    ButtonInputAction action;
    for (const char *id : {"q2-a1", "q2-a2"})
        store.actionCommandProvider(id)->execute(action, {}, nullptr, [&](bool, OptionalError) { completed = true; });
    // A call opens its number but does not complete, so the chat is not moved on by it.
    EXPECT_FALSE(completed);
    EXPECT_EQ(travelHost->opened(), (QList<QUrl>{FrameworkConfig::SOSInternational::callURL(),
                                                 FrameworkConfig::SolvarkinCustomerCenterOutOfNorway::callURL()}));
}

} // namespace re1000chateventstoretest
