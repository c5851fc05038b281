// The calculator step's script: one question and one grid per calculator, chained in the back
// end's order.
#include "CalculatorFixtures.h"

#include "ClaimKit/calculator/ClaimCalculatorEmbedableContentProvider.h"
#include "ClaimKit/calculator/ClaimCalculatorToChatEventStoreParser.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include <gtest/gtest.h>

using namespace ck;
using namespace calctest;
using Parser = ClaimCalculatorToChatEventStoreParser;

TEST(ClaimCalculatorToChatEventStoreParser, TextsFollowWhetherTheNameSaysUtgifter)
{
    struct Case {
        const char *name;
        const char *question;
        const char *grid;
    };
    // The name is put into the sentence in lower case, but the search for "utgifter" respects
    // letter case. "Utgifter til mat" has a capital U and so gets the same wording as "Transport".
    const Case cases[] = {
        {"Medisinske utgifter", "Har du hatt noen medisinske utgifter i forbindelse med denne saken?",
         "Her kan du legge til dine medisinske utgifter."},
        {"Transport", "Har du hatt utgifter knyttet til transport i forbindelse med denne saken?",
         "Her kan du legge til utgiftene du har hatt i forbindelse med transport."},
        {"Utgifter til mat", "Har du hatt utgifter knyttet til utgifter til mat i forbindelse med denne saken?",
         "Her kan du legge til utgiftene du har hatt i forbindelse med utgifter til mat."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Parser::questionText(QString::fromUtf8(c.name)), QString::fromUtf8(c.question));
        EXPECT_EQ(Parser::gridText(QString::fromUtf8(c.name)), QString::fromUtf8(c.grid));
    }
}

TEST(ClaimCalculatorToChatEventStoreParser, ChainsTheCalculatorsInOrder)
{
    IncidentReporter claim;
    // Without calculators there are no events, so a caller has to cope with a script that has no
    // first question.
    EXPECT_TRUE(Parser::eventsAndActions(claim, {}).first.empty());
    const auto [events, actions] = Parser::eventsAndActions(claim, {expenses("A", "Transport"), expenses("B", "Medisinske utgifter")});
    QStringList eventIds, actionIds;
    for (const auto &e : events)
        eventIds << e->id;
    // Folds target, modal flag and title into one text, so a single comparison covers the whole
    // chain. "none" stands for an action that leads nowhere.
    for (const auto &a : actions)
        actionIds << a->id + "->" + a->trailingEventId.value_or("none") + (a->leadsToModalEvent ? " (modal)" : "") + " " + a->title;
    // The question's id is the calculator's code, and its grid adds "-modal" to it.
    EXPECT_EQ(eventIds, (QStringList{"A", "A-modal", "B", "B-modal"}));
    // "Ja" opens the calculator's own grid, and "Nei" goes straight to the next calculator's
    // question. After the last calculator there is nothing to go to.
    EXPECT_EQ(actionIds, (QStringList{"A-affermative->A-modal (modal) Ja", "A-negative->B Nei", "B-affermative->B-modal (modal) Ja",
                                      "B-negative->none Nei"}));

    // The list holds the base event type, so the cast checks the kind of event as well as giving
    // access to its members.
    const auto *question = dynamic_cast<const ProcessguideChatEvent *>(events[0].get());
    ASSERT_TRUE(question);
    EXPECT_EQ(question->actionIds, (QStringList{"A-affermative", "A-negative"}));
    EXPECT_EQ(question->presentationType(), ChatEventPresentationType::OperatorMessageBubble);
    EXPECT_EQ(question->controllType, "ButtonInput");
    EXPECT_EQ(question->contentIdentifier, "SMSContentView");
    EXPECT_FALSE(question->embedableContentProvider);
    EXPECT_FALSE(question->contentHeight); // measured by the chat, so the whole question shows

    const auto *grid = dynamic_cast<const ProcessguideChatEvent *>(events[1].get());
    ASSERT_TRUE(grid && grid->question);
    EXPECT_EQ(grid->presentationType(), ChatEventPresentationType::Modal);
    EXPECT_EQ(grid->controllType, "CalculatorGrid");
    EXPECT_EQ(grid->contentIdentifier, "Grid");
    // The closed grid continues where "Nei" would have gone, so both answers meet at the next
    // question.
    EXPECT_EQ(grid->continuingEventId, "B");
    // The grid repeats the text the customer was asked in the chat.
    EXPECT_EQ(grid->question->label, question->messageLines.first());
    EXPECT_EQ(grid->question->questions->size(), 3u); // date, kind, amount
    const auto *provider = dynamic_cast<const ClaimCalculatorEmbedableContentProvider *>(grid->embedableContentProvider.get());
    ASSERT_TRUE(provider);
    // The provider carries the calculator along, which ties this grid to "A" and not to its
    // neighbour.
    EXPECT_EQ(provider->calculator().code, "A");
    // The last grid ends the chain, just like the last "Nei".
    EXPECT_FALSE(events[3]->continuingEventId);
}

// Two calculators with one code would send "Nei" on the second back to the first for ever; the
// repeat (and one without a code) is left out and the chain skips it.
TEST(ClaimCalculatorToChatEventStoreParser, LeavesOutCalculatorsWhoseIdsRepeat)
{
    IncidentReporter claim;
    // "A-modal" is a code of its own but equals the id of the first calculator's grid, so it
    // collides as well. Of the five, "A" and "B" remain.
    const auto [events, actions] = Parser::eventsAndActions(
        claim, {expenses("A", "Transport"), expenses("A", "Transport igjen"), expenses("", "Uten kode"), expenses("A-modal", "Kollisjon"),
         expenses("B", "Medisinske utgifter")});
    QStringList eventIds;
    for (const auto &e : events)
        eventIds << e->id;
    EXPECT_EQ(eventIds, (QStringList{"A", "A-modal", "B", "B-modal"}));
    // The "Nei" on "A" and the grid after it must both jump over the three left out and land on
    // "B".
    EXPECT_EQ(actions[1]->trailingEventId, "B");
    EXPECT_EQ(events[1]->continuingEventId, "B");
}
