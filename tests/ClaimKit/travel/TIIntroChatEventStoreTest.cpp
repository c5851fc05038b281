#include "TravelTestSupport.h"

#include "../chat/ChatTestSupport.h"

#include "ClaimKit/chat/IncidentPickerChatEventAction.h"
#include "ClaimKit/travel/TIIntroChatEventStore.h"
#include "ClaimKit/travel/TIIntroContentProviderStore.h"

using namespace ck;
using chattest::ids;
using traveltest::TravelTest;

namespace {

class TravelIntro : public TravelTest {
protected:
    std::shared_ptr<TIIntroChatEventStore> store = std::make_shared<TIIntroChatEventStore>();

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
        std::optional<std::optional<QString>> target;
        TIIntroContentProviderStore().embedableContentProvider("q4")->redirectEventId(
            [&](bool redirect, std::optional<QString> id) { target = redirect ? id : std::nullopt; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return target.has_value(); }, kWaitMs));
        return target.value_or(std::nullopt);
    }
};

} // namespace

TEST_F(TravelIntro, KindsOfHelpAreTheBackEndsProviderTypes)
{
    const auto answers = answersFor("q4");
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
    EXPECT_EQ(std::any_cast<ProviderType>(answers[1]->commandHandOffAttributes).id, 10);
    EXPECT_EQ(store->event("q4")->actionIds, (QStringList{"provider-14", "provider-10", "provider-12"}));
    EXPECT_EQ(redirectOfTheKindsQuestion(), std::nullopt);

    // Asked again: the newest answer's ids on the event, both sets kept in the store.
    const std::size_t before = store->actions.size();
    answersFor("q4");
    EXPECT_EQ(store->actions.size(), before + 3);
    EXPECT_EQ(store->event("q4")->actionIds->size(), 3);
    EXPECT_EQ(backEndRequests().size(), 3 * 2); // three lists, a CSRF token before each
}

TEST_F(TravelIntro, NoKindsOfHelpShowAnErrorInsteadOfAQuestionWithoutAnswers)
{
    for (const char *scenario : {"types-fail", "no-types"}) {
        useScenario(scenario);
        EXPECT_TRUE(answersFor("q4").empty()) << scenario;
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
    EXPECT_EQ(capitalizedWords("legevakter i\tnærheten"), "Legevakter I\tNærheten");
    EXPECT_EQ(capitalizedWords("TANNLEGE"), "Tannlege");
}
