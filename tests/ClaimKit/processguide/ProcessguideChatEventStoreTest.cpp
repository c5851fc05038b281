// The process-guide step: fetching the guide for the picked incident from the sandbox back end (and
// from demo data), what makes it fail, and the visibility rules it applies after each answer.
#include "GuideFixtures.h"
#include "TravelRiscFixture.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/step/ProcessguideActionCommandProviderStore.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"

using namespace ck;
using namespace guidetest;

namespace processguidechateventstoretest {

// done ends the wait in initialize; success and error mean something once it is true.
struct Initialized {
    bool done = false;
    bool success = false;
    std::optional<ChatEventStoreError> error;
};

// A travel report whose sub-level incident names `guideId` (none: no sub-level choice).
void prepareReport(const std::optional<QString> &guideId)
{
    // The reporter wants its calls in this order: the risc first, then the top-level choice, then
    // the sub-level choice, and the report generated from them last.
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    reporter.prepareForCreatingReport(guidetest::sandboxTravelRisc());
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel("RE2000"));
    // No value and an empty string are different cases: the first registers no sub-level choice,
    // the second registers one with an empty guide id. The failure table uses both and expects the
    // same reason.
    if (guideId)
        reporter.registerIncidentPickerChoice(IncidentPickerChoice::subLevel("RE230", *guideId, "REISEGODS"));
    // generateReportFromIncidentPickerChoices gives something that tests true when it fails. The
    // assertion ends this helper alone, not the test that called it.
    ASSERT_FALSE(reporter.generateReportFromIncidentPickerChoices());
}

class ProcessguideStore : public SandboxTest {
protected:
    // Runs the store's asynchronous start to its end. If no callback comes in time, the
    // expectation fails and the returned result still has its defaults, so success is false.
    Initialized initialize(const std::shared_ptr<ProcessguideChatEventStore> &store)
    {
        Initialized result;
        store->initialize([&result](bool success, std::optional<ChatEventStoreError> error) {
            result = {true, success, error};
        });
        // qWaitFor keeps the event loop running so that the network answer can arrive, and returns
        // at once if the callback already ran inside initialize, as it may when no request is
        // needed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.done; }, kWaitMs));
        return result;
    }
    // Other requests may be in the log as well, so just the paths of guides are kept. An empty
    // list therefore means that no guide was asked for, not that the back end was left alone.
    QStringList guideRequests() const
    {
        QStringList paths;
        for (const auto &entry : backEndRequests()) {
            const QString path = entry.toObject().value("path").toString();
            if (path.contains("/prosessguide/"))
                paths << path;
        }
        return paths;
    }
};

// Puts ids, order and visibility in one list, so one comparison covers all three: a hidden event b
// after a visible a reads "a", "b(h)".
QStringList eventIds(const DefaultChatEventStoreType &store)
{
    QStringList ids;
    for (const auto &event : store.events)
        ids << event->id + (event->visible ? "" : "(h)");
    return ids;
}

TEST_F(ProcessguideStore, FetchesTheGuideOfThePickedIncident)
{
    prepareReport(QStringLiteral("PG-RE230"));
    auto store = std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter());
    const Initialized result = initialize(store);
    ASSERT_TRUE(result.success) << qPrintable(result.error ? result.error->description() : "");
    // Comparing the full list checks the path and also that the guide was fetched exactly once.
    EXPECT_EQ(guideRequests(), QStringList{"/ip-web/skader/72380952/83027466/prosessguide/re/PG-RE230"});
    // A date question and a grid question each give two events: the question itself and one with a
    // suffix that opens its screen, as OPPDAGET_DATO and OPPDAGET_DATO-show-event-picker. Hidden
    // questions are in the list too, since a rule can show them later.
    EXPECT_EQ(eventIds(*store), (QStringList{"HVOR_SKADET", "HVOR_ANNET(h)", "MELDT_FLYSELSKAP(h)", "PIR_NUMMER(h)", "OPPDAGET_DATO",
                                             "OPPDAGET_DATO-show-event-picker", "GJENSTANDER", "GJENSTANDER-show-grid",
                                             "ANTALL_KOLLI", "KONTONUMMER"}));
    EXPECT_EQ(store->visibilityRules().size(), 3u);
    EXPECT_FALSE(store->embedableContentProviderStore);
    EXPECT_EQ(store->identifier(), "ClaimKit.ProcessguideChatEventStore");

    // The actions handed out record their answers; the ones the store keeps carry no command.
    std::vector<ChatEventActionPtr> offered;
    // The lambda fills a local that the next line reads, so actionsFor must call back before it
    // returns.
    store->actionsFor(store->event("HVOR_SKADET"), [&](std::vector<ChatEventActionPtr> actions) { offered = std::move(actions); });
    ASSERT_EQ(offered.size(), 3u);
    for (const auto &action : offered)
        EXPECT_TRUE(std::dynamic_pointer_cast<ProcessguideActionCommandProviderStore::RegisterProcessguideAnswer>(action->actionCommandProvider));
    // This comes after actionsFor on purpose: had the command been attached to the store's own
    // actions instead of to what is handed out, it would show here.
    for (const auto &action : store->actions)
        EXPECT_FALSE(action->actionCommandProvider);
}

// Each row prepares a reporter state and expects one failure. requestSent and underlyingError
// separate three stages: stopped before any request, a request that failed, and an answer that
// arrived but could not be read as a guide.
TEST_F(ProcessguideStore, FailuresLeaveTheStoreAsItWas)
{
    struct Case {
        const char *name;
        // A function, not a ready state, because the rows share one reporter; it has to run just
        // before the store of its own row starts.
        std::function<void()> prepare;
        QString reason;
        bool requestSent;
        bool underlyingError;
    };
    const Case cases[] = {
        {"no current report", [] { IncidentReporter::currentReporter().prepareForCreatingReport(guidetest::sandboxTravelRisc()); },
         "No IncidentReporter.currentReporter.currentReport to work with", false, false},
        {"no sub-level choice", [] { prepareReport(std::nullopt); }, "No proccessguideId to work with", false, false},
        {"an empty guide id", [] { prepareReport(QString()); }, "No proccessguideId to work with", false, false},
        {"no such guide", [] { prepareReport("PG-FINNES-IKKE"); }, "Failed to fetch processguide", true, true},
        // The back end answers with a list: no guide, and no request error either.
        {"a list for a guide", [] { prepareReport("TravelIncidentPicker"); }, "Failed to fetch processguide", true, false},
        // An object that misses the guide's keys.
        {"an object that is no guide", [] { prepareReport("Customer"); }, "Failed to fetch processguide", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a guide request from an earlier row would count for the current one. It
        // comes before prepare, so whatever follows is logged for this row.
        sandbox.clearRequests();
        c.prepare();
        auto store = std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter());
        const Initialized result = initialize(store);
        EXPECT_FALSE(result.success);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind(), ChatEventStoreError::Case::InitializationFailed);
        EXPECT_EQ(result.error->reason(), c.reason);
        EXPECT_EQ(result.error->underlayingError().has_value(), c.underlyingError);
        EXPECT_EQ(!guideRequests().isEmpty(), c.requestSent);
        // A failed start must not leave parts of a guide behind: events, actions and rules are all
        // still empty.
        EXPECT_TRUE(store->events.empty() && store->actions.empty() && store->visibilityRules().empty());
    }
}

TEST_F(ProcessguideStore, DemoModeReadsTheGuideFromTheDemoData)
{
    // Set before the store starts. The report is prepared as in the back-end test, with the same
    // guide id, so the source of the guide is the one difference.
    host->demo = true;
    prepareReport(QStringLiteral("PG-RE230"));
    auto store = std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter());
    EXPECT_TRUE(initialize(store).success);
    EXPECT_TRUE(guideRequests().isEmpty());
    EXPECT_EQ(store->events.front()->id, "HVOR_SKADET");
}

TEST(ProcessguideStoreLoading, ASecondGuideReplacesTheFirstAndAnEmptyOneHasNoInitialEvent)
{
    auto store = std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter());
    // load takes the JSON directly, so these tests need neither a report nor a back end. The first
    // guide has two events and a rule, so that leftovers would be noticed after the second.
    ASSERT_TRUE(store->load(guide1({radio("a", {"x"}), radio("b", {"x"})}, {rule(false, "a", {"x"}, "b")})));
    ASSERT_TRUE(store->load(guide1({radio("c", {"y"})})));
    EXPECT_EQ(eventIds(*store), QStringList{"c"});
    EXPECT_EQ(store->actions.size(), 1u);
    EXPECT_TRUE(store->visibilityRules().empty());
    // An object without the guide's keys is refused, and the guide loaded before stays in place:
    // the next line still finds "c".
    EXPECT_FALSE(store->load(json(R"({"code": "x"})")));
    EXPECT_EQ(eventIds(*store), QStringList{"c"});

    // A group with an empty question list is readable, so the guide loads, but it yields no
    // events. Asking for the initial event then gives an error instead of a null event without
    // explanation.
    ASSERT_TRUE(store->load(guide({group("A", 1, {})})));
    std::optional<ChatEventStoreError> error;
    store->fetchInitialEvent([&](ChatEventPtr, std::optional<ChatEventStoreError> e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), "No events to work with");
}

TEST(ProcessguideStoreLoading, WhatCannotBeReadIsLeftOutUnlessNothingCanBe)
{
    // Group A holds a, b and c; group B holds d. One malformation, of b or of group B, leaves out
    // only that object; a guide of which no group, or no question, can be read is no guide.
    auto withB = [](const QJsonObject &changes) {
        // Null is stored here as a JSON null under its key, unlike in guideWith below, where null
        // removes the key. The helpText row relies on this: the key is present with the wrong
        // type.
        QJsonObject b = radio("b", {"x"});
        for (auto it = changes.begin(); it != changes.end(); ++it)
            b.insert(it.key(), it.value());
        return b;
    };
    auto guideWith = [](const QJsonObject &b, const QJsonObject &groupBChanges) {
        QJsonObject groupB = group("B", 2, {radio("d", {"x"})});
        for (auto it = groupBChanges.begin(); it != groupBChanges.end(); ++it) {
            if (it.value().isNull())
                groupB.remove(it.key()); // null here: the key is left out
            else
                groupB.insert(it.key(), it.value());
        }
        return guide({group("A", 1, {radio("a", {"x"}), b, radio("c", {"x"})}), groupB});
    };
    const QJsonObject fine = radio("b", {"x"});
    // The sequence is a text where a number is needed, which is enough to make the question
    // unreadable.
    auto broken = [](const char *sequence) {
        QJsonObject q = radio("q", {"x"});
        q["sequence"] = sequence;
        return q;
    };
    struct Case {
        const char *name;
        QJsonObject guide;
        QStringList events; // empty: the guide does not load
    };
    // A malformed question takes out itself, a malformed group takes its questions along. The last
    // row differs from a guide whose single group is empty, which loads: here group A is dropped
    // for its missing name and B has no questions, so nothing readable is left and the load fails.
    const Case cases[] = {
        {"all readable", guideWith(fine, {}), {"a", "b", "c", "d"}},
        {"helpText null", guideWith(withB({{"helpText", QJsonValue::Null}}), {}), {"a", "c", "d"}},
        {"controlType in lower case", guideWith(withB({{"controlType", "radioButton"}}), {}), {"a", "c", "d"}},
        {"dataType Boolean", guideWith(withB({{"dataType", "Boolean"}}), {}), {"a", "c", "d"}},
        {"required as a text", guideWith(withB({{"required", "true"}}), {}), {"a", "c", "d"}},
        {"a group without name", guideWith(fine, {{"name", QJsonValue::Null}}), {"a", "b", "c"}},
        {"a group's sequence as a text", guideWith(fine, {{"sequence", "2"}}), {"a", "b", "c"}},
        {"a group's sequence out of range", guideWith(fine, {{"sequence", 1e300}}), {"a", "b", "c"}},
        {"a group whose questions all fail", guideWith(fine, {{"questions", QJsonArray{broken("1")}}}), {"a", "b", "c"}},
        {"every group unreadable", guide({QJsonObject{{"id", "A"}, {"name", "A"}, {"sequence", "1"}, {"questions", QJsonArray{radio("a", {"x"})}}},
                                          QJsonObject{{"id", "B"}, {"name", "B"}, {"sequence", 1e300}, {"questions", QJsonArray{}}}}),
         {}},
        {"every question unreadable", guide({group("A", 1, {broken("1"), broken("2")}), group("B", 2, {broken("3")})}), {}},
        {"the only readable group's questions dropped with it",
         guide({QJsonObject{{"id", "A"}, {"sequence", 1}, {"questions", QJsonArray{radio("a", {"x"})}}}, group("B", 2, {})}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter());
        // A new store for each row, because a failed load keeps the earlier guide and its events
        // would appear in the comparison below.
        EXPECT_EQ(store->load(c.guide), !c.events.isEmpty());
        EXPECT_EQ(eventIds(*store), c.events);
    }
}

TEST(ProcessguideVisibilityRules, WholeQuestionCodesAndLaterRulesWin)
{
    // A hidden grid question gives two hidden events, q1g and q1g-show-grid, and one rule has to
    // show both. Its code also starts with q1, like q10 and q12, so matching by prefix would be
    // caught.
    QJsonObject grid = question("q1g", "Grid", "String", {{"questions", QJsonArray{question("c", "TextBox")}}, {"visible", false}});
    // The last list holds action ids, made of the question code, a colon and the alternative's
    // code: q12:b is alternative b of q12.
    QJsonObject hideAction = rule(false, "q1", {"c"}, "q12", {"q12:b"});
    const QJsonArray rules{
        rule(true, "q1", {"a"}, "q10"),  // answer a to q1 shows q10, and neither q1 nor q12
        rule(true, "q1", {"a"}, "q1g"),  // ... and both events of the grid question
        rule(true, "q1", {"b"}, "q12"),
        rule(false, "q1", {"b"}, "q12"), // a later rule wins
        hideAction,                      // hides one alternative of q12
    };
    const QJsonObject object = guide1({radio("q1", {"a", "b", "c"}), radio("q10", {"a"}, false), radio("q12", {"a", "b"}, false), grid}, rules);
    struct Case {
        const char *name;
        QString eventId;
        QString value;
        QStringList events;
        QStringList hiddenActions;
    };
    // The state right after loading, expected wherever no rule matches or the matching rules
    // cancel out. Answer b to q1 is the second kind: the third rule shows q12 and the fourth hides
    // it again.
    const QStringList untouched{"q1", "q10(h)", "q12(h)", "q1g(h)", "q1g-show-grid(h)"};
    const Case cases[] = {
        {"a on q1", "q1", "a", {"q1", "q10", "q12(h)", "q1g", "q1g-show-grid"}, {}},
        // The same answer given to q12 or q10 triggers nothing: the rules are from q1, not from
        // every question whose code starts with it.
        {"a on q12", "q12", "a", untouched, {}},
        {"a on q10", "q10", "a", untouched, {}},
        {"letter case counts", "q1", "A", untouched, {}},
        {"two opposite rules", "q1", "b", untouched, {}},
        {"an alternative hidden", "q1", "c", untouched, {"q12:b"}},
        {"an event of another step", "x", "a", untouched, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter());
        ASSERT_TRUE(store->load(object));
        // Rules change the store in place and are not undone, so each row loads its own store to
        // start from the same visibility.
        store->applyVisibilityRules(c.eventId, c.value);
        EXPECT_EQ(eventIds(*store), c.events);
        QStringList hidden;
        // Actions start visible, as the rows with no hidden ones confirm, so this collects exactly
        // what a rule has hidden.
        for (const auto &action : store->actions) {
            if (!action->visible)
                hidden << action->id;
        }
        EXPECT_EQ(hidden, c.hiddenActions);
    }
    // A rule that names only answer buttons survives the loading and hides just those buttons.
    {
        auto store = std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter());
        // The target code is empty and the action id alone says what to hide, so both questions
        // stay visible while button q2:b goes.
        ASSERT_TRUE(store->load(guide1({radio("q1", {"a", "b"}), radio("q2", {"a", "b"})}, {rule(false, "q1", {"b"}, "", {"q2:b"})})));
        store->applyVisibilityRules("q1", "b");
        EXPECT_EQ(eventIds(*store), (QStringList{"q1", "q2"}));
        QStringList hidden;
        for (const auto &action : store->actions) {
            if (!action->visible)
                hidden << action->id;
        }
        EXPECT_EQ(hidden, QStringList{"q2:b"});
    }
    // A list answer applies the rules of each value in turn: the later value wins.
    auto store = std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter());
    // The rule for a comes first and the rule for b last, the reverse of the order in which the
    // values are applied below. This tells the order of the values from the order of the rules.
    ASSERT_TRUE(store->load(guide1({radio("q1", {"a", "b"}), radio("q2", {"a"}, false)},
                                   {rule(true, "q1", {"a"}, "q2"), rule(false, "q1", {"b"}, "q2")})));
    // b hides q2, which is hidden already, then a shows it, so q2 ends visible. With the values
    // the other way round it would end hidden.
    for (const QString value : {"b", "a"})
        store->applyVisibilityRules("q1", value);
    EXPECT_EQ(eventIds(*store), (QStringList{"q1", "q2"}));
}

} // namespace processguidechateventstoretest
