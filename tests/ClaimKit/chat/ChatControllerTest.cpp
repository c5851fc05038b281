/*
 * Drives a ChatController through scripted dialogues and compares the calls it makes on a
 * recording delegate with the expected sequence. The tests play the screen's part: after an event
 * or an answer has been displayed they call eventDidFinishDisplaying, and that call is what makes
 * the controller ask its store for actions or for the next event. Stores and commands complete
 * inline here, so a step has had its full effect when the call returns. The last test breaks this
 * on purpose: its store replies on a later turn of the main loop, by which time the controller may
 * be gone.
 */
#include "ChatTestSupport.h"

#include "platform/dispatch/Dispatch.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace ck;
using chattest::Compound;
using chattest::json;
using chattest::RecordingDelegate;
using chattest::ScriptStore;

namespace {

class Command : public ActionCommandProvider {
public:
    // Has to be set before the action is selected; false makes the same command report an error in
    // place of success.
    bool succeed = true;
    QVariant seenValue;
    void execute(const ChatEventActionType &, const QVariant &value, const ChatEventPtr &, Completion completion) override
    {
        seenValue = value;
        if (succeed)
            completion(true, std::nullopt);
        else
            completion(false, ActionCommandProviderError::failedToExecuteCommand(QStringLiteral("broken")));
    }
};

class Commands : public ActionCommandProviderStore {
public:
    // One shared instance is handed out, so a test can set `succeed` beforehand and read
    // `seenValue` afterwards on the very object the action runs.
    std::shared_ptr<Command> command = std::make_shared<Command>();
    ActionCommandProviderPtr actionCommandProvider(const QString &id) const override
    {
        // Just q1-a1 has a command. Other ids get null, and selecting such an action, for example
        // q3-a1, goes on to its answer without one.
        return id == QStringLiteral("q1-a1") ? command : nullptr;
    }
};

class Redirect : public EmbedableContentProvider {
public:
    // Sends the controller to the event with the id "elsewhere", which must exist in the script in
    // use.
    void redirectEventId(RedirectCompletion completion) override { completion(true, QStringLiteral("elsewhere")); }
    void prepareContent(ContentCompletion completion) override { completion(nullptr, std::nullopt); }
};

class Redirects : public EmbedableContentProviderStore {
public:
    EmbedableContentProviderPtr embedableContentProvider(const QString &id) const override
    {
        // "elsewhere" gets no provider itself, so the redirect from q1 ends after one hop.
        return id == QStringLiteral("q1") ? std::make_shared<Redirect>() : nullptr;
    }
};

// The main path is q1, answer q1-a1, q2, q3. The side path is q1, answer q1-a2, modal,
// after-modal. No event or action names "elsewhere", so it is reached through a redirect alone. q1
// stands first because the first event opens the chat.
const char *dialogue = R"({
    "events": [
        {"id": "q1", "presentationTypeId": 0, "actionIds": ["q1-a1", "q1-a2"]},
        {"id": "q2", "presentationTypeId": 0, "continuingEventId": "q3"},
        {"id": "q3", "presentationTypeId": 0, "actionIds": ["q3-a1"], "controlType": "ListInput"},
        {"id": "modal", "presentationTypeId": 2, "continuingEventId": "after-modal"},
        {"id": "after-modal", "presentationTypeId": 0},
        {"id": "elsewhere", "presentationTypeId": 3}
    ],
    "actions": [
        {"id": "q1-a1", "title": "Ja", "trailingEventId": "q2"},
        {"id": "q1-a2", "title": "Velg dato", "trailingEventId": "modal"},
        {"id": "q3-a1", "title": "Liste", "values": [{"label": "En", "value": "1"}]}
    ]})";

// Answers inline until `late` is set; from then on it answers as the network does, on a later turn
// of the main loop, and counts the answers it has handed back.
class LateStore : public ScriptStore<4> {
public:
    using ScriptStore::ScriptStore;
    // Read when a request comes in, so a test can let the early steps answer at once and hold back
    // just the one after the switch.
    bool late = false;
    // Inline answers are not counted, so a value of 1 means that the single late reply has been
    // handed back.
    int delivered = 0;

    void fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion) override
    {
        // `[=]` copies the action although the parameter is a reference. The late path runs this
        // lambda after the caller has returned, when the reference may no longer be valid.
        answer([=, this](EventCompletion done) { ScriptStore::fetchTrailingEvent(action, done); }, std::move(completion));
    }
    void fetchContinuingEvent(const ChatEventPtr &event, EventCompletion completion) override
    {
        answer([=, this](EventCompletion done) { ScriptStore::fetchContinuingEvent(event, done); }, std::move(completion));
    }
    void actionsFor(const ChatEventPtr &event, ActionsCompletion completion) override
    {
        // Repeats the pattern of answer() because the completion here takes a list of actions and
        // has another type.
        if (!late) {
            ScriptStore::actionsFor(event, std::move(completion));
            return;
        }
        // The queued block owns the store, so it is still there when the reply is due. This needs
        // a store held by a shared_ptr, as make_shared gives.
        auto self = std::static_pointer_cast<LateStore>(shared_from_this());
        platform::MainQueue::async([self, event, completion] {
            self->ScriptStore::actionsFor(event, completion);
            // Counted after the completion has returned, so whoever sees the new value knows that
            // the receiver has already dealt with the reply.
            ++self->delivered;
        });
    }

private:
    // Runs `ask` now or on a later turn, depending on `late`. Both event requests pass through
    // here.
    void answer(std::function<void(EventCompletion)> ask, EventCompletion completion)
    {
        if (!late) {
            ask(std::move(completion));
            return;
        }
        auto self = std::static_pointer_cast<LateStore>(shared_from_this());
        // `ask` holds a raw `this`; capturing `self` beside it is what keeps that pointer valid
        // until the block runs.
        platform::MainQueue::async([self, ask, completion] {
            ask(completion);
            ++self->delivered;
        });
    }
};

// The order of the members matters. The controller is built from `store`, and it is destroyed
// before the delegate it was given by plain pointer, because members are destroyed in reverse
// order.
struct Fixture {
    std::shared_ptr<ScriptStore<1>> store = std::make_shared<ScriptStore<1>>(json(dialogue));
    std::shared_ptr<Commands> commands = std::make_shared<Commands>();
    RecordingDelegate delegate;
    ChatController controller{store};
    Fixture()
    {
        // Done before any test can call start(), so the commands are in place when the actions of
        // q1 are fetched.
        store->actionCommandProviderStore = commands;
        controller.setDelegate(&delegate);
    }
};

} // namespace

TEST(ChatController, RunsTheDialogueThroughAnswersAndContinuingEvents)
{
    Fixture f;
    f.controller.start();
    // The number at the end is the presentationTypeId from the script, here 0.
    EXPECT_EQ(f.delegate.calls, QStringList{"display q1 0"});
    f.controller.eventDidFinishDisplaying(f.delegate.lastDisplayed);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("actions q1 [q1-a1,q1-a2]"));

    // The value "yes" goes to the command, while the answer bubble shows the title of the action,
    // "Ja".
    f.controller.select(f.delegate.action(QStringLiteral("q1-a1")), QStringLiteral("yes"));
    EXPECT_EQ(f.commands->command->seenValue, QVariant(QStringLiteral("yes")));
    // mid(2) leaves out the two calls checked above, the display of q1 and its actions.
    EXPECT_EQ(f.delegate.calls.mid(2), (QStringList{"answer q1-a1: Ja", "remove actions"}));
    EXPECT_EQ(f.delegate.lastAnswer->presentationType(), ChatEventPresentationType::UserAnswerBubble);

    f.controller.eventDidFinishDisplaying(f.delegate.lastAnswer);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("display q2 0"));
    // q2 has no actions, so finishing it leads straight on to its continuing event q3.
    f.controller.eventDidFinishDisplaying(f.delegate.lastDisplayed);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("display q3 0"));
    EXPECT_EQ(f.controller.previousEvent()->id, QStringLiteral("q2"));

    f.controller.eventDidFinishDisplaying(f.delegate.lastDisplayed);
    // For a list the answer is the label of the chosen value, not the title: "1" belongs to the
    // label "En", so the bubble reads "En" and not "Liste".
    f.controller.select(f.delegate.action(QStringLiteral("q3-a1")), QStringList{"1"});
    EXPECT_EQ(f.delegate.calls.mid(f.delegate.calls.size() - 2), (QStringList{"answer q3-a1: En", "remove actions"}));
    // q3-a1 has no trailing event: the end of the segment shows nothing, and no error.
    f.controller.eventDidFinishDisplaying(f.delegate.lastAnswer);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("remove actions"));
    EXPECT_EQ(f.controller.currentEvent()->id, QStringLiteral("q3"));
}

TEST(ChatController, ModalStepAnswersWithTheActionTitleAndGoesOn)
{
    Fixture f;
    f.controller.start();
    f.controller.eventDidFinishDisplaying(f.delegate.lastDisplayed);
    auto chooseDate = f.delegate.action(QStringLiteral("q1-a2"));
    // The script does not set this flag. It follows from the trailing event of q1-a2, "modal",
    // having presentation type 2.
    ASSERT_TRUE(chooseDate->leadsToModalEvent);
    f.delegate.calls.clear();

    f.controller.select(chooseDate, QVariant());
    // No answer bubble appears yet, because the answer waits until the modal step is finished.
    EXPECT_EQ(f.delegate.calls, QStringList{"display modal 2"});

    // The first rewind leaves the modal step for q1. The second finds nothing before q1 and must
    // leave it current.
    f.controller.rewindToPreviousEvent();
    EXPECT_EQ(f.controller.currentEvent()->id, QStringLiteral("q1"));
    f.controller.rewindToPreviousEvent();
    EXPECT_EQ(f.controller.currentEvent()->id, QStringLiteral("q1"));

    // The same action can be chosen again after the rewind, so cancelling a modal step does not
    // use it up.
    f.controller.select(chooseDate, QVariant());
    f.delegate.calls.clear();
    // The actions of q1 stayed on screen behind the modal step, so they are hidden and removed
    // now, before the answer with the title "Velg dato" is shown.
    f.controller.eventDidFinishDisplaying(f.delegate.lastDisplayed);
    EXPECT_EQ(f.delegate.calls, (QStringList{"hide actions", "remove actions", "answer q1-a2: Velg dato"}));
    // The answer takes over the continuing event of the modal step. That is how finishing the
    // bubble reaches after-modal, although q1-a2 itself names "modal" as its trailing event.
    EXPECT_EQ(f.delegate.lastAnswer->continuingEventId, QStringLiteral("after-modal"));
    f.controller.eventDidFinishDisplaying(f.delegate.lastAnswer);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("display after-modal 0"));
    f.controller.eventDidFinishDisplaying(f.delegate.lastDisplayed);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("display after-modal 0")) << "a plain store's end is silent";
}

TEST(ChatController, ErrorsShowTheErrorStepWhoseButtonCallsCustomerService)
{
    Fixture f;
    f.commands->command->succeed = false;
    f.controller.start();
    f.controller.eventDidFinishDisplaying(f.delegate.lastDisplayed);
    f.delegate.calls.clear();

    f.controller.select(f.delegate.action(QStringLiteral("q1-a1")), QVariant());
    // A failed command gives no answer bubble: the actions go away and the error step is displayed
    // in its place.
    EXPECT_EQ(f.delegate.calls, (QStringList{"remove actions", "display error-event 0"}));
    EXPECT_EQ(f.controller.previousEvent()->id, QStringLiteral("q1"));

    // error-event is not in the script, yet it takes the same path as a scripted event: finishing
    // it brings up its action.
    f.controller.eventDidFinishDisplaying(f.delegate.lastDisplayed);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("actions error-event [error-event-action]"));
    EXPECT_EQ(f.delegate.lastActions.front()->title, QStringLiteral("Ja, jeg vil ringe."));

    // An error without a value counts as well. The error step is shown again on top of the one
    // already current, which is why error-event is now also the previous event.
    f.controller.registerErrorOccured(std::nullopt);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("display error-event 0"));
    EXPECT_EQ(f.controller.previousEvent()->id, QStringLiteral("error-event"));

    // The call button never completes: no answer bubble follows.
    f.delegate.calls.clear();
    f.controller.select(ChatController::errorAction(), QVariant());
    EXPECT_TRUE(f.delegate.calls.isEmpty());

    // A plain store's "no further event" is not an error.
    f.controller.registerErrorOccured(ChatEventStoreError::noContinuingEventForEvent(f.controller.currentEvent()));
    // Both kinds say that the script has ended, so the controller tells them apart from failures
    // by kind and stays silent.
    f.controller.registerErrorOccured(ChatEventStoreError::noTrailingEventForAction(ChatController::errorAction()));
    EXPECT_TRUE(f.delegate.calls.isEmpty());
}

TEST(ChatController, SkipsInvisibleEventsAndFollowsRedirects)
{
    auto first = std::make_shared<ScriptStore<2>>(json(R"({"events": [
        {"id": "s1", "presentationTypeId": 0, "continuingEventId": "hidden1"},
        {"id": "hidden1", "presentationTypeId": 0}, {"id": "hidden2", "presentationTypeId": 0}],
        "actions": []})"));
    // Visibility is not in the script, so it is set on the parsed events; s1 alone stays visible.
    for (auto &event : first->events)
        event->setVisible(event->id == QStringLiteral("s1"));
    auto second = std::make_shared<ScriptStore<3>>(json(dialogue));
    second->embedableContentProviderStore = std::make_shared<Redirects>();
    auto compound = std::make_shared<Compound>(std::vector<ChatEventStorePtr>{first, second});

    RecordingDelegate delegate;
    ChatController controller(compound);
    controller.setDelegate(&delegate);
    controller.start();
    // One finished event has to carry the controller past both hidden events, into the second
    // store and through the redirect, with no call for the stops between.
    controller.eventDidFinishDisplaying(delegate.lastDisplayed);
    // hidden1 and hidden2 are passed over, the compound store moves on, and q1 redirects.
    EXPECT_EQ(delegate.calls, (QStringList{"display s1 0", "display elsewhere 3"}));
    // The stops on the way leave no trace in the history either: a rewind from "elsewhere" would
    // lead to s1, not to q1 or a hidden event.
    EXPECT_EQ(controller.previousEvent()->id, QStringLiteral("s1"));
}

// Each case runs twice. The open run proves that the late reply does reach the delegate, which
// gives the silence of the closed run its meaning.
TEST(ChatController, AClosedChatIsNeverCalledByRepliesOrStepsThatWerePending)
{
    struct Case {
        const char *pending;
        // Brings the chat to the step whose reply comes late, then takes that step.
        std::function<void(ChatController &, RecordingDelegate &, LateStore &)> lastStep;
        const char *lastCallWhenOpen;
    };
    const Case cases[] = {
        {"the actions of a question",
         [](ChatController &c, RecordingDelegate &d, LateStore &store) {
             // Switched on right before the final step, so exactly one reply is late. The wait
             // below relies on this, since it looks for a count of 1.
             store.late = true;
             c.eventDidFinishDisplaying(d.lastDisplayed);
         },
         "actions q1 [q1-a1,q1-a2]"},
        {"the event after an answer",
         [](ChatController &c, RecordingDelegate &d, LateStore &store) {
             c.eventDidFinishDisplaying(d.lastDisplayed);
             c.select(d.action(QStringLiteral("q1-a1")), QVariant());
             store.late = true;
             c.eventDidFinishDisplaying(d.lastAnswer);
         },
         "display q2 0"},
        {"the event that continues a message",
         [](ChatController &c, RecordingDelegate &d, LateStore &store) {
             c.eventDidFinishDisplaying(d.lastDisplayed);
             c.select(d.action(QStringLiteral("q1-a1")), QVariant());
             c.eventDidFinishDisplaying(d.lastAnswer);
             store.late = true;
             c.eventDidFinishDisplaying(d.lastDisplayed);
         },
         "display q3 0"},
    };
    for (const Case &c : cases) {
        for (bool closed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.pending << (closed ? ", closed" : ", open"));
            // A new store for each run, because `late` and `delivered` would otherwise carry over
            // from the run before.
            auto store = std::make_shared<LateStore>(json(dialogue));
            RecordingDelegate delegate;
            // Held by pointer so that the chat can be closed in the middle of the run, while the
            // delegate lives on and would record any stray call.
            auto controller = std::make_unique<ChatController>(store);
            controller->setDelegate(&delegate);
            controller->start();
            c.lastStep(*controller, delegate, *store);
            const QStringList callsBefore = delegate.calls;
            // A step the screen put off for later, named for the controller as the screen does.
            bool stepRan = false;
            // The second argument ties the step to the controller's lifetime. The lambda holds a
            // bare pointer, so it must not run once the controller is destroyed.
            platform::after(0.01, controller.get(), [&stepRan, chat = controller.get()] {
                chat->rewindToPreviousEvent();
                stepRan = true;
            });
            if (closed)
                controller.reset();

            bool stepsHadTheirTurn = false;
            // This timer has no owner and fires in both runs. At 0.1 s against 0.01 s it comes
            // well after the step above, whose absence in the closed run could not be waited for
            // directly.
            platform::after(0.1, [&] { stepsHadTheirTurn = true; });
            // Keeps the event loop turning for at most 5000 ms. The store delivers its reply even
            // when the chat is closed, so the same condition serves both runs.
            ASSERT_TRUE(QTest::qWaitFor([&] { return store->delivered == 1 && stepsHadTheirTurn; }, 5000));
            EXPECT_EQ(stepRan, !closed);
            if (closed)
                EXPECT_EQ(delegate.calls, callsBefore);
            else
                EXPECT_EQ(delegate.calls.last(), QString::fromLatin1(c.lastCallWhenOpen));
        }
    }
}
