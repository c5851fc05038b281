/*
 * Covers the opening part of the travel chat: its questions, the answers they offer, the redirect
 * when the kinds of help cannot be listed, and the order of the segments in the whole chat. Some
 * answers come from the script and others are built from the back end's provider types, so the
 * tests ask through callbacks and wait. The fixture's store keeps its state within a test: each
 * question for "q4" adds actions and rewrites the event's ids. The travel factory is set by static
 * calls, so the last test clears it before and after installing the flow.
 */
#include "TravelTestSupport.h"

#include "../chat/ChatTestSupport.h"
#include "../processguide/GuideCustomer.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentPickerChatEventAction.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/RE1000ChatEventStore.h"
#include "ClaimKit/travel/TIMasterChatEventStore.h"
#include "ClaimKit/travel/TravelFlow.h"
#include "ClaimKit/travel/TIIntroChatEventStore.h"
#include "ClaimKit/travel/TIIntroContentProviderStore.h"

using namespace ck;
using chattest::ids;
using traveltest::TravelTest;

namespace tiintrochateventstoretest {

class TravelIntro : public TravelTest {
protected:
    std::shared_ptr<TIIntroChatEventStore> store = std::make_shared<TIIntroChatEventStore>(IncidentReporter::currentReporter());

    // Asks the store for an event's answers and waits for the callback. The optional tells "not
    // answered yet" from "answered with nothing"; after a timeout the expectation fails and an
    // empty list is returned.
    std::vector<ChatEventActionPtr> answersFor(const QString &eventId)
    {
        std::optional<std::vector<ChatEventActionPtr>> answers;
        store->actionsFor(store->event(eventId), [&](std::vector<ChatEventActionPtr> actions) { answers = std::move(actions); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.has_value(); }, kWaitMs));
        return answers.value_or(std::vector<ChatEventActionPtr>());
    }

    // Where the kinds-of-help question sends the chat before it is shown.
    std::optional<QString> redirectOfTheKindsQuestion()
    {
        // The outer optional says whether the provider has answered, the inner one where it sends
        // the chat. The conditional in the lambda has the type of id, so "no redirect" still fills
        // the outer one; assigning a bare std::nullopt would empty it and the wait would time out.
        std::optional<std::optional<QString>> target;
        TIIntroContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q4")->redirectEventId(
            [&](bool redirect, std::optional<QString> id) { target = redirect ? id : std::nullopt; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return target.has_value(); }, kWaitMs));
        return target.value_or(std::nullopt);
    }
};

TEST_F(TravelIntro, KindsOfHelpAreTheBackEndsProviderTypes)
{
    const auto answers = answersFor("q4");
    // The back end's order is kept, 14 before 10 before 12, unlike the scripted answers, which are
    // sorted by id.
    EXPECT_EQ(ids(answers), (QStringList{"provider-14", "provider-10", "provider-12"}));
    QStringList titles;
    for (const auto &action : answers) {
        titles << action->title;
        EXPECT_EQ(action->trailingEventId, QString("q4-fq1"));
        EXPECT_TRUE(dynamic_cast<const IncidentPickerChatEventAction *>(action.get()));
        EXPECT_TRUE(dynamic_cast<TIIntroCommandProviderStore::SelectSOSProviderTypeCommand *>(action->actionCommandProvider.get()));
    }
    // 14 and 10 have the app's own words; any other type is named by the back end.
    EXPECT_EQ(titles, (QStringList{"Sykehus", "Legevakt", "Tannlege"}));
    // The chosen type travels with the answer as a std::any; the cast throws unless it holds
    // exactly a ProviderType.
    EXPECT_EQ(std::any_cast<ProviderType>(answers[1]->commandHandOffAttributes).id, 10);
    EXPECT_EQ(store->event("q4")->actionIds, (QStringList{"provider-14", "provider-10", "provider-12"}));
    EXPECT_EQ(redirectOfTheKindsQuestion(), std::nullopt);

    // Asked again: the newest answer's ids on the event, both sets kept in the store.
    const std::size_t before = store->actions.size();
    answersFor("q4");
    // Actions are added and not replaced, so the store grows by three with each question, while
    // the event lists only the newest three.
    EXPECT_EQ(store->actions.size(), before + 3);
    EXPECT_EQ(store->event("q4")->actionIds->size(), 3);
    // The three lists are the two calls of answersFor and the redirect check between them; used
    // directly like this, they do not share a list.
    EXPECT_EQ(backEndRequests().size(), 3 * 2); // three lists, a CSRF token before each
}

TEST_F(TravelIntro, TheChatAsksForTheKindsOfHelpOnceEachTimeItOffersThem)
{
    // The check before the question and the question's answers share one list: one request (and
    // its CSRF token) on a roaming line, not two.
    ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
    // The customer has answers for the first two questions only, so it gets stuck at "q4", just
    // after the kinds of help were offered.
    guidetest::GuideCustomer customer(controller, {"q1-a1", "q2-a2"});
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.stuck; }, kWaitMs)) << qPrintable(customer.transcript.join('\n'));
    EXPECT_TRUE(customer.transcript.contains("offered q4 [provider-14,provider-10,provider-12]")) << qPrintable(customer.transcript.join('\n'));
    EXPECT_EQ(requestsTo("/sos/providerTypes").size(), 1);
}

TEST_F(TravelIntro, NoKindsOfHelpShowAnErrorInsteadOfAQuestionWithoutAnswers)
{
    for (const char *scenario : {"types-fail", "no-types"}) {
        useScenario(scenario);
        EXPECT_TRUE(answersFor("q4").empty()) << scenario;
        // The ids must be an empty list and not absent: an empty optional would not equal
        // QStringList().
        EXPECT_EQ(store->event("q4")->actionIds, QStringList()) << scenario;
        EXPECT_EQ(redirectOfTheKindsQuestion(), QString("q4-no-provider-types")) << scenario;
    }
    // The error event offers a call and a way on.
    EXPECT_EQ(ids(answersFor("q4-no-provider-types")),
              (QStringList{"q4-no-provider-types-call-sos", "q4-no-provider-types-leave-chat", "q4-no-provider-types-report"}));
}

TEST_F(TravelIntro, ScriptedAnswersAreSortedByIdAndGetTheirCommands)
{
    const auto answers = answersFor("q2");
    EXPECT_EQ(ids(answers), (QStringList{"q2-a1", "q2-a2", "q2-a3"}));
    EXPECT_FALSE(answers[0]->actionCommandProvider); // reports the claim: the segment just ends
    EXPECT_TRUE(answers[1]->actionCommandProvider);
    EXPECT_EQ(ids(answersFor("no-emergency-providers")),
              (QStringList{"no-emergency-providers-call-sos", "no-emergency-providers-leave-chat", "no-emergency-providers-report"}));
    // The rest of each word is lowered, so capitals throughout become "Tannlege", and the tab
    // between words stays a tab.
    EXPECT_EQ(capitalizedWords("legevakter i\tnærheten"), "Legevakter I\tNærheten");
    EXPECT_EQ(capitalizedWords("TANNLEGE"), "Tannlege");
}

// The two travel scripts hold every event and answer the flow's code names, and every event shown
// as a row names its view.
TEST_F(TravelIntro, TheScriptsHoldWhatTheCodeNames)
{
    const QStringList introEvents{"q1", "q4", "q4-fq1", "q5", "q5-a2-fq1", "q6", "q6-sms-failed", "no-location",
                                  "no-position", "no-emergency-providers", "q4-no-provider-types"};
    const QStringList introActions{"q1-a1", "q2-a2", "q3-a2", "q3-a1", "no-emergency-providers-call-sos", "q5-a1", "q6-a1",
                                   "q6-sms-failed-a1", "q7-a3", "no-emergency-providers-leave-chat", "location-go-to-settings",
                                   "no-position-a1", "q4-no-provider-types-call-sos", "q4-no-provider-types-leave-chat"};
    const auto details = std::make_shared<RE1000ChatEventStore>(IncidentReporter::currentReporter());
    // Pairs each script with the event ids and the action ids the code refers to; a renamed id in
    // a script would show up here.
    const std::pair<std::shared_ptr<DefaultChatEventStoreType>, std::pair<QStringList, QStringList>> scripts[] = {
        {store, {introEvents, introActions}},
        {details, {{"q1", "q2"}, {"q1-a1", "q2-a1", "q2-a2", "q2-a3"}}},
    };
    for (const auto &[script, names] : scripts) {
        for (const QString &id : names.first)
            EXPECT_TRUE(script->event(id)) << qPrintable(id);
        QStringList actionIds = ids(script->actions);
        for (const QString &id : names.second)
            EXPECT_TRUE(actionIds.contains(id)) << qPrintable(id);
        for (const auto &event : script->events) {
            EXPECT_TRUE(event->contentIdentifier) << qPrintable(event->id);
            EXPECT_NE(event->presentationType(), ChatEventPresentationType::UserAnswerBubble) << qPrintable(event->id);
            // A modal must name the event that follows it, so that the chat has somewhere to go
            // on.
            if (event->presentationType() == ChatEventPresentationType::Modal) {
                EXPECT_TRUE(event->continuingEventId) << qPrintable(event->id);
            }
        }
    }
    EXPECT_EQ(details->event("q1")->presentationType(), ChatEventPresentationType::StatusCard);
    EXPECT_EQ(details->event("q1")->contentIdentifier, QString("TravelInsuranceSummaryCardView"));
    EXPECT_EQ(store->event("q5")->contentIdentifier, QString("SuggestedTravelEmergencyServiceView"));
    EXPECT_EQ(store->event("q5-a2-fq1")->contentIdentifier, QString("EmergencyServiceListViewController"));
}

TEST_F(TravelIntro, ATravelRiskOpensTheTravelChatOnceInstalled)
{
    auto risc = traveltest::sandboxTravelRisc();
    // The factory may still be set from earlier in the same program, so it is cleared first;
    // without it the same risk does not get the travel master store.
    ChatEventStoreController::setTravelMasterStoreFactory({});
    EXPECT_FALSE(std::dynamic_pointer_cast<TIMasterChatEventStore>(ChatEventStoreController::eventStore(risc, IncidentReporter::currentReporter())));
    installTravelFlow();
    auto master = ChatEventStoreController::eventStore(risc, IncidentReporter::currentReporter());
    ASSERT_TRUE(std::dynamic_pointer_cast<TIMasterChatEventStore>(master));
    QStringList segments;
    // The order of the segments is the order of the chat, so the lists are compared as a whole and
    // not just by content.
    for (const auto &segment : master->eventStores)
        segments << segment->identifier();
    // The claim calculator lies between saving and the claim's details, in every travel chat.
    const QStringList travelSegments{"ClaimKit.TIIntroChatEventStore", "ClaimKit.PostSOSIncidentPickerCompoundChatEventStore",
                                     "ClaimKit.ProcessguideChatEventStore", "ClaimKit.SaveIncidentChatEventStore",
                                     "ClaimKit.ClaimCalculatorChatEventStore", "ClaimKit.TILocalChatDataEventStore"};
    EXPECT_EQ(segments, travelSegments);
    // Clearing the factory again shows that the master store builds its segments by itself, and
    // leaves no factory behind for later tests.
    ChatEventStoreController::setTravelMasterStoreFactory({});
    QStringList made;
    for (const auto &segment : TIMasterChatEventStore(IncidentReporter::currentReporter()).eventStores)
        made << segment->identifier();
    EXPECT_EQ(made, travelSegments) << "a master store made without the installed flow";
}

} // namespace tiintrochateventstoretest
