/*
 * Checks what event stores hand back for the first event, the next event and the actions on offer.
 * A plain store answers from one script; a compound store chains several stores, which may be
 * compound themselves, and moves to the next when the current one has run out. A compound store
 * needs initialize before it can move, because that gives it a current store. The helpers turn the
 * completion style into return values and so depend on stores that answer before the call returns.
 */
#include "ChatTestSupport.h"

#include <gtest/gtest.h>

using namespace ck;
using chattest::Compound;
using chattest::InnerCompound;
using chattest::json;
using chattest::ScriptStore;

namespace {

// Starts with neither event nor error, so a completion that never ran differs from both a success
// and a failure.
struct Fetched {
    ChatEventPtr event;
    std::optional<ChatEventStoreError> error;
};

// The completion writes to a local by reference, so it must run before this function returns and
// must not be kept by the store.
Fetched continuing(ChatEventStore &store, const ChatEventPtr &event)
{
    Fetched result;
    store.fetchContinuingEvent(event, [&](ChatEventPtr e, std::optional<ChatEventStoreError> error) {
        result = {e, error};
    });
    return result;
}

Fetched trailing(ChatEventStore &store, const ChatEventActionPtr &action)
{
    Fetched result;
    store.fetchTrailingEvent(action, [&](ChatEventPtr e, std::optional<ChatEventStoreError> error) {
        result = {e, error};
    });
    return result;
}

// There is no error to catch here: an event without actions and a completion that was not called
// both give an empty list.
std::vector<ChatEventActionPtr> offered(ChatEventStore &store, const ChatEventPtr &event)
{
    std::vector<ChatEventActionPtr> result;
    store.actionsFor(event, [&](std::vector<ChatEventActionPtr> actions) { result = std::move(actions); });
    return result;
}

// Joins id and title, for example "a:A X", so one comparison covers order, selection and text.
QStringList idsOf(const std::vector<ChatEventActionPtr> &actions)
{
    QStringList ids;
    for (const auto &a : actions)
        ids << a->id + QLatin1Char(':') + a->title;
    return ids;
}

// Builds a script in which `first` continues to `second` and `second` has no continuing event. The
// text lives in a static string, so the pointer is good until the next call; callers parse it at
// once.
const char *twoEvents(const char *first, const char *second)
{
    static std::string text;
    text = std::string(R"({"events": [{"id": ")") + first + R"(", "presentationTypeId": 0, "continuingEventId": ")"
        + second + R"("}, {"id": ")" + second + R"(", "presentationTypeId": 0}], "actions": []})";
    return text.c_str();
}

class Provider : public EmbedableContentProvider {
public:
    explicit Provider(QString excluded = {}) : m_excluded(std::move(excluded)) {}
    void prepareContent(ContentCompletion completion) override { completion(nullptr, std::nullopt); }
    // Lets through every action but the excluded one. The store asks this when it collects the
    // actions of an event that carries this provider.
    bool includesAction(const ChatEventActionType &action) const override { return action.id != m_excluded; }

private:
    QString m_excluded;
};

class Providers : public EmbedableContentProviderStore {
public:
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override
    {
        // q1 alone gets a provider, and it excludes b.
        return eventId == QStringLiteral("q1") ? std::make_shared<Provider>(QStringLiteral("b")) : nullptr;
    }
};

class Command : public ActionCommandProvider {
public:
    void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion c) override { c(true, {}); }
};

class Commands : public ActionCommandProviderStore {
public:
    ActionCommandProviderPtr actionCommandProvider(const QString &id) const override
    {
        // Just the action a gets a command, so the test can see both an attached and an absent
        // one.
        return id == QStringLiteral("a") ? std::make_shared<Command>() : nullptr;
    }
};

} // namespace

TEST(DefaultStore, LooksUpEventsAndActionsByIdInStoreOrder)
{
    auto store = std::make_shared<ScriptStore<1>>(json(R"({
        "events": [
            {"id": "q1", "presentationTypeId": 0, "actionIds": ["a", "b", "c"], "continuingEventId": "dup"},
            {"id": "dup", "presentationTypeId": 0, "messageLines": ["first"]},
            {"id": "dup", "presentationTypeId": 0, "messageLines": ["second"]},
            {"id": "last", "presentationTypeId": 0, "actionIds": []}
        ],
        "actions": [{"id": "a", "title": "A {x}", "trailingEventId": "nowhere"}, {"id": "b", "title": "B"},
                    {"id": "c", "title": "C"}]})"));
    store->embedableContentProviderStore = std::make_shared<Providers>();
    store->actionCommandProviderStore = std::make_shared<Commands>();
    // Changed after parsing because the parser refuses a script that lists an action twice. The
    // reversed order shows that the result does not follow this list.
    store->events.front()->actionIds = QStringList{"c", "b", "a", "a"}; // an id listed twice yields it once

    ASSERT_EQ(store->identifier(), QStringLiteral("ClaimKit.ScriptStore<1>"));
    Fetched first;
    store->fetchInitialEvent([&](ChatEventPtr e, std::optional<ChatEventStoreError> error) { first = {e, error}; });
    ASSERT_TRUE(first.event);
    // The provider is attached to a copy made for the caller, so asking again starts from the
    // plain event.
    EXPECT_TRUE(first.event->embedableContentProvider);
    EXPECT_FALSE(store->events.front()->embedableContentProvider) << "the stored event stays untouched";

    // Two events share the id "dup", and the look-up by id takes the first.
    EXPECT_EQ(continuing(*store, first.event).event->messageLines, QStringList{"first"});
    // eventAfter goes by position, not by continuingEventId. The first "dup" names no continuing
    // event, yet the one behind it is found.
    EXPECT_EQ(store->eventAfter(*store->event(QStringLiteral("dup")))->messageLines, QStringList{"second"});
    EXPECT_FALSE(store->eventAfter(*store->event(QStringLiteral("last"))));
    // An event that the store does not hold gives null, just like the last one.
    ChatEvent unknown;
    unknown.id = QStringLiteral("unknown");
    EXPECT_FALSE(store->eventAfter(unknown));

    // Store order, provider filter (b is excluded by q1's provider), commands attached by id.
    auto actions = offered(*store, first.event);
    // q1 lists c, b, a, a. Store order makes that a, b, c, and the provider of q1 takes out b.
    EXPECT_EQ(idsOf(actions), (QStringList{"a:A {x}", "c:C"}));
    EXPECT_TRUE(actions[0]->actionCommandProvider);
    EXPECT_FALSE(actions[1]->actionCommandProvider);

    // Hand-off: the entry's texts fill the title and its value replaces the action's.
    auto withContent = first.event->clone();
    // Entries are matched to actions by id. The one for a turns "A {x}" into "A X" and brings the
    // value 7; the one for c has no placeholders, so its title stays "C".
    withContent->embedableContent = std::make_shared<TextContent>(
        std::nullopt, std::vector<ActionHandOffContent>{{"a", PlaceholderMap{{"{x}", "X"}}, std::any(7)},
                                                          {"c", std::nullopt, std::any()}});
    actions = offered(*store, withContent);
    EXPECT_EQ(idsOf(actions), (QStringList{"a:A X", "c:C"}));
    EXPECT_EQ(std::any_cast<int>(actions[0]->commandHandOffAttributes), 7);
    // The placeholder is filled in a copy. If the stored title changed, a later hand-off would
    // find no {x} to replace.
    EXPECT_EQ(store->actions[0]->title, QStringLiteral("A {x}"));

    // The trailing event of a is "nowhere", which no event in the script has as its id. That
    // counts as the end of the script, not as a failed fetch.
    Fetched noTrail = trailing(*store, actions[0]);
    EXPECT_EQ(noTrail.error->kind(), ChatEventStoreError::Case::NoTrailingEventForAction);
    // The 29 characters are the fixed start of the message up to the colon; the rest depends on
    // the action.
    EXPECT_EQ(noTrail.error->description().left(29), QStringLiteral("No trailing event for action:"));

    // An added action appears for every event that lists its id.
    auto added = ChatEventAction::fromJson(json(R"({"id": "b", "title": "B2"})"));
    // An id already in use is accepted, and the new action goes to the end beside the old one.
    store->add(added);
    // This q1 comes straight from the store and carries no provider, so b is no longer filtered
    // out.
    EXPECT_EQ(idsOf(offered(*store, store->event(QStringLiteral("q1")))),
              (QStringList{"a:A {x}", "b:B", "c:C", "b:B2"}));
    EXPECT_TRUE(offered(*store, store->event(QStringLiteral("last"))).empty());
}

// An empty script can be parsed, so the failure does not show until the first event is asked for.
// The message names the store by its identifier and writes "nil" for the absent underlying error.
TEST(DefaultStore, EmptyStoreFailsItsFirstEvent)
{
    auto store = std::make_shared<ScriptStore<2>>(json(R"({"events": [], "actions": []})"));
    Fetched first;
    store->fetchInitialEvent([&](ChatEventPtr e, std::optional<ChatEventStoreError> error) { first = {e, error}; });
    ASSERT_TRUE(first.error);
    EXPECT_EQ(first.error->kind(), ChatEventStoreError::Case::FetchingInitialEventFailed);
    EXPECT_EQ(first.error->description(),
              QStringLiteral("Fetching initial event failed for ClaimKit.ScriptStore<2> with reason No events to work "
                             "with. Underlaying error: nil"));
}

TEST(CompoundStore, MovesThroughNestedSubStoresAndSkipsEmptyOnes)
{
    auto a = std::make_shared<ScriptStore<10>>(json(twoEvents("a1", "a2")));
    auto empty = std::make_shared<ScriptStore<11>>(json(R"({"events": [], "actions": []})"));
    auto b = std::make_shared<ScriptStore<12>>(json(twoEvents("b1", "b2")));
    auto c = std::make_shared<ScriptStore<13>>(json(twoEvents("c1", "c2")));
    auto d = std::make_shared<ScriptStore<14>>(json(twoEvents("d1", "d2")));
    // The chain is a, then b, empty and c inside `inner`, then d. It covers stepping into a nested
    // store, over an empty one and out again.
    auto inner = std::make_shared<InnerCompound>(std::vector<ChatEventStorePtr>{b, empty, c});
    auto outer = std::make_shared<Compound>(std::vector<ChatEventStorePtr>{a, inner, d});

    // Without a current store this is a real failure. It has another kind than the plain end of a
    // script, which the controller passes over in silence.
    Fetched early = trailing(*outer, ButtonInputAction::fromJson(json(R"({"id": "x", "title": "X"})")));
    EXPECT_EQ(early.error->kind(), ChatEventStoreError::Case::FetchingTrailingEventForActionFailed);
    EXPECT_EQ(early.error->reason(), QStringLiteral("No current store to work with"));

    bool initialized = false;
    outer->initialize([&](bool success, std::optional<ChatEventStoreError>) { initialized = success; });
    ASSERT_TRUE(initialized);

    QStringList walk;
    // Taken from `a` directly, as if it had been displayed already, so the walk begins with a2.
    ChatEventPtr event = a->event(QStringLiteral("a1"));
    // Eight rounds are enough, seven events and the end. The limit stops the test from running
    // forever if the stores went round in a circle.
    for (int i = 0; i < 10; ++i) {
        Fetched next = continuing(*outer, event);
        if (!next.event) {
            EXPECT_EQ(next.error->kind(), ChatEventStoreError::Case::NoContinuingEventForEvent);
            break;
        }
        walk << next.event->id;
        if (next.event->id == QStringLiteral("c1")) {
            // Inside the nested store the leaf is c and the nearest compound is `inner`, although
            // `outer` is the one being asked.
            EXPECT_EQ(outer->currentLeafStore(), c);
            EXPECT_EQ(outer->currentLeafCompoundStore(), inner);
        }
        event = next.event;
    }
    EXPECT_EQ(walk, (QStringList{"a2", "b1", "b2", "c1", "c2", "d1", "d2"}));
    // Reaching the end moves nothing: the last store and the last event stay current.
    EXPECT_EQ(outer->currentStore, d);
    EXPECT_EQ(outer->currentEvent->id, QStringLiteral("d2"));

    Fetched first;
    // Gives the first event of the whole chain, wherever the walk has got to.
    outer->fetchInitialEvent([&](ChatEventPtr e, std::optional<ChatEventStoreError> error) { first = {e, error}; });
    EXPECT_EQ(first.event->id, QStringLiteral("a1"));
    // eventAfter stays within one sub-store. a2 is the last event of a and gives null, although
    // the walk went on to b1; b1 is followed by b2 even though b is nested.
    EXPECT_FALSE(outer->eventAfter(*a->event(QStringLiteral("a2"))));
    EXPECT_EQ(outer->eventAfter(*b->event(QStringLiteral("b1")))->id, QStringLiteral("b2"));
}

TEST(CompoundStore, LaterSubStoreWinsTheIdLookUpAndAddIsDropped)
{
    auto a = std::make_shared<ScriptStore<20>>(json(R"({"events": [{"id": "q1", "presentationTypeId": 0, "messageLines": ["A"]}], "actions": []})"));
    auto b = std::make_shared<ScriptStore<21>>(json(R"({"events": [{"id": "q1", "presentationTypeId": 0, "messageLines": ["B"]}], "actions": []})"));
    auto compound = std::make_shared<Compound>(std::vector<ChatEventStorePtr>{a, b});
    // Across sub-stores the later one wins, the reverse of the rule inside a plain store, where
    // the first of two equal ids is taken.
    EXPECT_EQ(compound->event(QStringLiteral("q1"))->messageLines, QStringList{"B"});
    // A compound store does not pass an added action on, so it has to be added to the sub-store
    // that should offer it.
    compound->add(ChatEventAction::fromJson(json(R"({"id": "x", "title": "X"})")));
    EXPECT_TRUE(a->actions.empty());
    EXPECT_TRUE(b->actions.empty());
}

namespace {
// Reports failure from the hook that a compound store calls before it leaves a finished sub-store.
class FailingCompletion : public ScriptStore<30> {
public:
    using ScriptStore<30>::ScriptStore;
    void onStoreCompleted(StoreCompletion completion) override
    {
        completion(false, ChatEventStoreError::storeCompletionFailed(*this, QStringLiteral("nope")));
    }
};
} // namespace

TEST(CompoundStore, FailedCompletionWrapsTheError)
{
    auto a = std::make_shared<FailingCompletion>(json(twoEvents("a1", "a2")));
    auto b = std::make_shared<ScriptStore<31>>(json(twoEvents("b1", "b2")));
    auto compound = std::make_shared<Compound>(std::vector<ChatEventStorePtr>{a, b});
    // Makes a the current store; without this the fetch below would fail for want of one, not
    // because of the completion.
    compound->initialize([](bool, std::optional<ChatEventStoreError>) {});
    // a2 ends its store, so the compound store has to complete a before it can open b. The refusal
    // comes back wrapped in an error of its own, with the cause kept underneath.
    Fetched result = continuing(*compound, a->event(QStringLiteral("a2")));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind(), ChatEventStoreError::Case::FetchingContinuingEventForEventFailed);
    EXPECT_EQ(result.error->reason(), QStringLiteral("Failed to load next store"));
    const auto *inner = result.error->underlayingError()->as<ChatEventStoreError>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->kind(), ChatEventStoreError::Case::StoreCompletionFailed);
    // The move is given up as a whole: b is not entered, and a stays current.
    EXPECT_EQ(compound->currentStore, a);
}
