/*
 * Checks how a chat script becomes typed events and actions. An action is not parsed by itself:
 * its class comes from the control type of the event that lists its id, and its modal flag from
 * the event it leads to, so events and actions have to agree with each other. A small script shows
 * these rules, a table of broken ones shows which mistakes end the process, and the last test
 * applies the same parser to the scripts shipped as resources.
 */
#include "ChatTestSupport.h"

#include "ClaimKit/chat/ChatEventParser.h"
#include "ClaimKit/core/FrameworkBundle.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using namespace ck;
using chattest::ids;
using chattest::json;

// The actions stand in another order than the events list them, "l" occurs twice and "missing" has
// no action, so the result shows where order and number come from.
TEST(ChatScriptParser, BuildsActionsByTheControlTypeOfTheListingEvent)
{
    auto [events, actions] = ChatEventParser::eventsAndActionsFromJson<ChatEvent>(json(R"({
        "events": [
            {"id": "q1", "presentationTypeId": 0, "actionIds": ["b", "missing", "l"]},
            {"id": "q2", "presentationTypeId": 0, "controlType": "ListInput", "actionIds": ["x"]},
            {"id": "q3", "presentationTypeId": 2, "continuingEventId": "q1"},
            {"id": "q4", "presentationTypeId": 0, "controlType": "TextInput", "actionIds": ["t"]},
            {"id": "q5", "presentationTypeId": 0, "controlType": "CalculatorGrid", "actionIds": ["g"]},
            {"id": "q6", "presentationTypeId": 0, "controlType": "None"}
        ],
        "actions": [
            {"id": "l", "title": "L", "trailingEventId": "q3", "leadsToModalEvent": false},
            {"id": "x", "title": "X", "values": [{"label": "a", "value": "1"}]},
            {"id": "b", "title": "B", "trailingEventId": "elsewhere", "leadsToModalEvent": true},
            {"id": "t", "title": "T"},
            {"id": "g", "title": "G"},
            {"id": "l", "title": "L2"}
        ],
        "ignored": true})"));
    ASSERT_EQ(events.size(), 6u);
    // The order follows the events and, within an event, its actionIds: q1 gives b, skips
    // "missing", then gives both actions called l. After that come x, t and g from q2, q4 and q5.
    EXPECT_EQ(ids(actions), (QStringList{"b", "l", "l", "x", "t", "g"}));
    // q1 names no control type, and its actions become buttons.
    EXPECT_TRUE(std::dynamic_pointer_cast<ButtonInputAction>(actions[0]));
    // The flag written in the script does not count. b says true and ends up false, l says false
    // and ends up true, because the parser works it out from the type of the trailing event.
    EXPECT_FALSE(actions[0]->leadsToModalEvent) << "the trailing event lies outside the script";
    EXPECT_TRUE(actions[1]->leadsToModalEvent) << "the trailing event q3 is modal";
    EXPECT_EQ(actions[2]->title, QStringLiteral("L2"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ListInputAction>(actions[3]));
    EXPECT_TRUE(std::dynamic_pointer_cast<TextInputAction>(actions[4]));
    EXPECT_TRUE(std::dynamic_pointer_cast<GridInputAction>(actions[5]));

    // Empty arrays are a valid script; a missing key is not, as the death test below shows.
    auto empty = ChatEventParser::eventsAndActionsFromJson<ChatEvent>(json(R"({"events": [], "actions": []})"));
    EXPECT_TRUE(empty.first.empty());
    EXPECT_TRUE(empty.second.empty());
}

// EXPECT_DEATH runs the parser in a child process, so one fatal script does not stop the others
// from being tried. The expected text is matched as a pattern against what the child writes to
// stderr.
TEST(ChatScriptParserDeathTest, BrokenScripts)
{
    struct Case {
        const char *script;
        const char *fatal;
    };
    // A single entry that is not an object, like "q2" in the second script, makes the whole events
    // array count as missing. Each action has to be listed exactly once: one that no event lists
    // is as fatal as one listed twice, be it by the same event or by two. So are an event without
    // an id, an action without a title and an unknown control type.
    const Case cases[] = {
        {R"({"actions": []})", "no events key in JSON to work with"},
        {R"({"events": [{"id": "q1", "presentationTypeId": 0}, "q2"], "actions": []})", "no events key in JSON to work with"},
        {R"({"events": [], "actions": {}})", "no actions key in JSON to work with"},
        {R"({"events": [{"presentationTypeId": 0}], "actions": []})", "Some events or actions could not be parsed"},
        {R"({"events": [{"id": "q1", "presentationTypeId": 0}], "actions": [{"id": "a", "title": "A"}]})",
         "Some events or actions could not be parsed"},
        {R"({"events": [{"id": "q1", "presentationTypeId": 0, "actionIds": ["a", "a"]}],
             "actions": [{"id": "a", "title": "A"}]})", "Some events or actions could not be parsed"},
        {R"({"events": [{"id": "q1", "presentationTypeId": 0, "actionIds": ["a"]},
                        {"id": "q2", "presentationTypeId": 0, "actionIds": ["a"]}],
             "actions": [{"id": "a", "title": "A"}]})", "Some events or actions could not be parsed"},
        {R"({"events": [{"id": "q1", "presentationTypeId": 0, "controlType": "Buttons", "actionIds": ["a"]}],
             "actions": [{"id": "a", "title": "A"}]})", "Some events or actions could not be parsed"},
        {R"({"events": [{"id": "q1", "presentationTypeId": 0, "actionIds": ["a"]}],
             "actions": [{"id": "a"}]})", "Some events or actions could not be parsed"},
        {R"({"events": [{"id": "q1", "presentationTypeId": 0, "actionIds": ["a"]},
                        {"id": "q2", "presentationTypeId": 7}],
             "actions": [{"id": "a", "title": "A", "trailingEventId": "q2"}]})", "No ChatEventPresentationType for raw value 7"},
    };
    for (const Case &c : cases) {
        // Read outside EXPECT_DEATH, so that a failure in this helper cannot pass for the expected
        // death of the parser.
        const QJsonObject script = json(c.script);
        EXPECT_DEATH(ChatEventParser::eventsAndActionsFromJson<ChatEvent>(script), c.fatal) << c.script;
    }
    EXPECT_DEATH(ChatEventParser::eventsAndActions<ChatEvent>(QStringLiteral("NoSuchScript")),
                 "Failed to get JSON from file NoSuchScript");
}

// What the code of the shared steps looks up in their scripts.
TEST(ChatScriptsInTheBundle, ParseAndHoldEveryIdTheCodeNames)
{
    struct Required {
        const char *script;
        QStringList events;
        QStringList actions;
    };
    // The names are compared letter by letter. Whoever renames one of these ids in a script has to
    // change the code that looks it up, and this table with it.
    const Required required[] = {
        {"IncidenPickerDateChatEventStoreData", {"q1", "q1-depricated", "q1-a2-fq2"},
         {"q1-a1", "q1-depricated-a1", "q1-depricated-a2"}},
        {"InicidentPickerChatData", {"q1", "q2"}, {"q1-a1-fq1-a1", "q1-a1-fq1-a2"}},
        {"SaveIncidentChatEventStoreData", {"q2"}, {"end-chat-action"}},
        {"SummaryChatEventStoreData", {"end-of-chat-status-card"}, {"end-chat-action"}},
    };
    for (const Required &r : required) {
        // A script that is missing or broken ends the process here, before any of the expectations
        // below can report it.
        auto [events, actions] = ChatEventParser::eventsAndActions<ChatEvent>(QString::fromLatin1(r.script));
        QSet<QString> eventIds;
        for (const auto &event : events)
            eventIds.insert(event->id);
        const QStringList actionIds = ids(actions);
        for (const QString &id : r.events)
            EXPECT_TRUE(eventIds.contains(id)) << r.script << " lacks event " << qPrintable(id);
        for (const QString &id : r.actions)
            EXPECT_TRUE(actionIds.contains(id)) << r.script << " lacks action " << qPrintable(id);
    }

    // Every chat script in the bundle parses, and keeps the rules the chat relies on.
    const QStringList files = QDir(QStringLiteral(":/ClaimKit")).entryList({QStringLiteral("*.json")}, QDir::Files);
    int scripts = 0;
    for (const QString &file : files) {
        // Cuts off the five characters of ".json", since the parser takes the bare name:
        // "SummaryChatEventStoreData.json" becomes "SummaryChatEventStoreData".
        const QString name = file.chopped(5);
        // Unlike eventsAndActions, this hands back a result that can be tested, so files that are
        // not scripts are skipped before the fatal parse.
        auto object = ChatEventParser::jsonFromFile(name);
        if (!object || !object->contains(QLatin1String("events")))
            continue; // demo data and bundle information
        ++scripts;
        auto [events, actions] = ChatEventParser::eventsAndActions<ChatEvent>(name);
        for (const auto &event : events) {
            const auto type = event->presentationType();
            // This type belongs to the answers that the controller makes from a chosen action, so
            // a script event must not carry it.
            EXPECT_NE(type, ChatEventPresentationType::UserAnswerBubble) << qPrintable(name + ": " + event->id);
            EXPECT_TRUE(event->contentIdentifier) << qPrintable(name + ": " + event->id);
            if (type == ChatEventPresentationType::Modal) {
                // A modal step is left through its continuing event, which the answer bubble takes
                // over when the step finishes. The bubble gets its text from the action that
                // opened the step, so the step offers no actions of its own.
                EXPECT_TRUE(event->continuingEventId) << qPrintable(name + ": " + event->id);
                EXPECT_FALSE(event->hasActions()) << qPrintable(name + ": " + event->id);
            }
        }
    }
    // Keeps the loop from passing without having looked at anything, for instance when the
    // resource directory is empty. Four is the number of scripts named above.
    EXPECT_GE(scripts, 4);
}
