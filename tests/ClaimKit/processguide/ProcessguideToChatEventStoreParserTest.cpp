// A guide as chat events and actions: identifiers, what leads where, and the questions the chat
// passes over.
#include "GuideFixtures.h"
#include "../core/QtPrinters.h"

#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"
#include "ClaimKit/processguide/step/ProcessguideToChatEventStoreParser.h"

#include <gtest/gtest.h>

using namespace ck;
using namespace guidetest;

namespace {

using Parser = ProcessguideToChatEventStoreParser;

// "id p<presentation> <content> <controllType> code=<questionCode> [actions] -> continuing (hidden)"
QString describe(const ChatEventType &event)
{
    // A cast to a reference throws when the event is of another type, so describing an event also
    // checks that the parser made a guide event.
    const auto &guideEvent = dynamic_cast<const ProcessguideChatEvent &>(event);
    // Absent values get visible marks: "-" for no content, two quotes for an empty control type,
    // and "nil" for missing action identifiers, as opposed to "[]" for an empty list.
    QString text = QStringLiteral("%1 p%2 %3 %4 code=%5 [%6]")
                       .arg(event.id)
                       .arg(rawValue(event.presentationType()))
                       .arg(event.contentIdentifier.value_or("-"), event.controllType.isEmpty() ? "\"\"" : event.controllType,
                            guideEvent.questionCode, event.actionIds ? event.actionIds->join(',') : "nil");
    if (event.continuingEventId)
        text += " -> " + *event.continuingEventId;
    if (!event.visible)
        text += " (hidden)";
    return text;
}

// "id 'title' -> trailing (modal)"
QString describe(const ChatEventActionType &action)
{
    // Title and target stand apart: an action without a trailing event prints no arrow, which is
    // how the end of a guide shows.
    QString text = QStringLiteral("%1 '%2'").arg(action.id, action.title);
    if (action.trailingEventId)
        text += " -> " + *action.trailingEventId;
    if (action.leadsToModalEvent)
        text += " (modal)";
    // The pointer cast gives null for other kinds of action, so a "=" at the end marks a button.
    // With nothing after it, the button's value has no text, as in "g-skip-grid 'Hopp over' ->
    // next =".
    if (const auto *button = dynamic_cast<const ButtonInputActionType *>(&action))
        text += " =" + button->value().toString();
    return text;
}

// Events come first and actions after them, as the parser returns them, so the expected lines of a
// question list its events before its buttons.
QStringList describe(const Parser::EventsAndActions &parsed)
{
    QStringList lines;
    for (const auto &e : parsed.first)
        lines << describe(*e);
    for (const auto &a : parsed.second)
        lines << describe(*a);
    return lines;
}

// Starts from JSON, so the guide passes through the reading rules before it is parsed into events.
Parser::EventsAndActions parsed(const QJsonObject &object)
{
    const auto guide = Processguide::fromJson(object);
    EXPECT_TRUE(guide);
    return Parser::parse(*guide);
}

} // namespace

// Shows what each control type becomes. Choices and typed text need one event that carries the
// question's code. Date, time, grid and image questions need two: a message with a button and no
// code, and a modal event that carries the code and leads on to the next question.
TEST(ProcessguideToChatEvents, RecipesByControlType)
{
    struct Case {
        const char *name;
        QJsonObject question;
        QStringList lines;
    };
    // A drop-down gets a single action named after the question, whatever its alternatives; a
    // radio button gets one action for each alternative.
    QJsonObject dropDown = question("d", "DropDown", "String", {{"alternatives", QJsonArray{alternative("x", 1, "X")}}});
    // Two validators, so the check after the loop can tell that the first one was taken.
    QJsonObject validated = question("t", "TextBox", "Integer",
                                     {{"validators", QJsonArray{QJsonObject{{"type", "A"}, {"pattern", "^1$"}}, QJsonObject{{"type", "B"}, {"pattern", "2"}}}}});
    const Case cases[] = {
        {"radio button", radio("q1", {"a", "b"}),
         {"q1 p0 SMSContentView ButtonInput code=q1 [q1:a,q1:b]", "q1:a 'Svar a' -> next =a", "q1:b 'Svar b' -> next =b"}},
        // Nothing to choose: the message shows and the chat goes on.
        {"radio button without alternatives", question("q1"), {"q1 p0 SMSContentView ButtonInput code=q1 [] -> next"}},
        {"drop-down", dropDown, {"d p0 SMSContentView ListInput code=d [d]", "d '' -> next"}},
        {"text", validated, {"t p0 SMSContentView TextInput code=t [t]", "t '' -> next"}},
        {"date-time is typed", question("t", "TextBox", "DateTime"), {"t p0 SMSContentView TextInput code=t [t]", "t '' -> next"}},
        {"date", question("t", "TextBox", "Date"),
         {"t p0 SMSContentView ButtonInput code= [t-show-date-action]",
          "t-show-event-picker p2 IncidentDatePicker TextInput code=t [] -> next",
          "t-show-date-action 'Velg dato' -> t-show-event-picker (modal) =1"}},
        {"time", question("t", "TextBox", "Time"),
         {"t p0 SMSContentView ButtonInput code= [t-show-date-action]",
          "t-show-time-picker p2 IncidentDatePicker TextInput code=t [] -> next",
          "t-show-date-action 'Velg tidspunkt' -> t-show-time-picker (modal) =1"}},
        {"required grid", question("g", "Grid", "String", {{"questions", QJsonArray{question("c", "TextBox")}}}),
         {"g p0 SMSContentView ButtonInput code= [g-show-grid-action]", "g-show-grid p2 Grid Grid code=g [] -> next",
          "g-show-grid-action 'Åpne vindu for å svare' -> g-show-grid (modal) =1"}},
        // A grid finishes only with a row: one that is not required can be skipped.
        {"optional calculator grid", question("g", "CalculatorGrid", "String", {{"required", false}}),
         {"g p0 SMSContentView ButtonInput code= [g-show-grid-action,g-skip-grid]", "g-show-grid p2 Grid Grid code=g [] -> next",
          "g-show-grid-action 'Åpne vindu for å svare' -> g-show-grid (modal) =1", "g-skip-grid 'Hopp over' -> next ="}},
        {"required multi-image", question("m", "MultiImage"),
         {"m p0 SMSContentView ButtonInput code= [m-show-multiimage-action]",
          "m-show-multiimage p2 MultiImage MultiImage code=m [m] -> next",
          "m-show-multiimage-action 'Åpne vindu for å svare' -> m-show-multiimage (modal) ="}},
        {"optional multi-image", question("m", "MultiImage", "String", {{"required", false}}),
         {"m p0 SMSContentView ButtonInput code= [m-show-multiimage-action,m-skip-multiimage]",
          "m-show-multiimage p2 MultiImage MultiImage code=m [m] -> next",
          "m-show-multiimage-action 'Åpne vindu for å svare' -> m-show-multiimage (modal) =",
          "m-skip-multiimage 'Hopp over' -> next ="}},
        {"hidden question: its events hidden, its actions not", radio("h", {"a"}, false),
         {"h p0 SMSContentView ButtonInput code=h [h:a] (hidden)", "h:a 'Svar a' -> next =a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A second question follows the one under test, so that "-> next" has something to point
        // at. Without it the question would be the last one and show no arrow.
        QStringList lines = describe(parsed(guide1({c.question, radio("next", {"z"})})));
        // Drops the second question's own event and action. Lines that merely lead to it start
        // with another identifier and stay.
        lines.removeIf([](const QString &line) { return line.startsWith("next"); });
        EXPECT_EQ(lines, c.lines);
    }
    // The text action gets the first validator.
    const auto text = Parser::eventsAndActions(*ProcessguideQuestion::fromJson(validated), std::nullopt);
    const auto action = std::dynamic_pointer_cast<TextInputAction>(text[0].actions[0]);
    // Stops when the action is not a text input or has no validator, since the next line reads
    // through both.
    ASSERT_TRUE(action && action->validator());
    EXPECT_EQ(action->validator()->type(), "A");
}

// Links are made between questions the chat can ask, across group borders: q1 passes over the
// multi-select and the check box to q2, and q2 passes over the empty group B to q3.
TEST(ProcessguideToChatEvents, EveryQuestionLeadsToTheNextOneTheChatCanAsk)
{
    // The variable hides the function of the same name in its own initialiser, hence the
    // namespace.
    const QJsonObject guide = guidetest::guide({
        group("A", 1, {radio("q1", {"a"}), question("ms", "MultiSelect"), question("cb", "CheckBox"), radio("q2", {"a"})}),
        group("B", 2, {}),
        group("C", 3, {question("q3", "TextBox", "Date")}),
    });
    const QStringList lines = describe(parsed(guide));
    // A multi-select or check-box question used to end the guide: the question before it led to an
    // event that does not exist. An empty group did the same.
    EXPECT_TRUE(lines.contains("q1:a 'Svar a' -> q2 =a")) << qPrintable(lines.join('\n'));
    // The arrow goes to q3, the event with the message and its button, not to the modal date
    // picker behind it.
    EXPECT_TRUE(lines.contains("q2:a 'Svar a' -> q3 =a")) << qPrintable(lines.join('\n'));
    // The last question leads nowhere: the chat ends the step there.
    EXPECT_TRUE(lines.contains("q3-show-event-picker p2 IncidentDatePicker TextInput code=q3 []")) << qPrintable(lines.join('\n'));
    // The search is case-sensitive, which matters here: "SMSContentView" is in nearly every event
    // line and would match "ms" otherwise.
    EXPECT_FALSE(lines.join('\n').contains("ms")) << qPrintable(lines.join('\n'));
}

// Event identifiers must be unique, because actions and events refer to each other by them. When a
// later question's code is already in use, the question is left out and the chain closes around
// it.
TEST(ProcessguideToChatEvents, IdentifiersTakenByAnEarlierQuestionPassTheQuestionOver)
{
    // "g-show-grid" is the modal event of grid g; a question with that code would share its id.
    const QJsonObject guide = guide1({question("g", "Grid", "String", {{"questions", QJsonArray{question("c", "TextBox")}}}),
                                      radio("g-show-grid", {"a"}), radio("q2", {"a"})});
    const auto [events, actions] = parsed(guide);
    QStringList ids;
    for (const auto &e : events)
        ids << e->id;
    // "g-show-grid" appears once, as the modal event of g. Had the radio question been kept, it
    // would stand here twice.
    EXPECT_EQ(ids, (QStringList{"g", "g-show-grid", "q2"}));
    // events[1] is the grid's modal event. It leads straight to q2, so the question that was
    // passed over leaves no gap in the chain.
    EXPECT_EQ(*events[1]->continuingEventId, "q2");
}

// No groups, groups without questions, and a group whose sole question cannot be asked all end in
// no events and no actions.
TEST(ProcessguideToChatEvents, EmptyGuidesGiveNothing)
{
    EXPECT_TRUE(describe(parsed(guide({}))).isEmpty());
    EXPECT_TRUE(describe(parsed(guide({group("A", 1, {}), group("B", 2, {})}))).isEmpty());
    EXPECT_TRUE(describe(parsed(guide1({question("ms", "MultiSelect")}))).isEmpty());
}

TEST(ProcessguideChatEvent, ConstructionAndControlTypes)
{
    using Q = ProcessguideQuestionControlType;
    // For the control types a guide event can show, the reported type is the one given.
    // MultiSelect and CheckBox have no chat control: their text is empty and they report
    // RadioButton, so the original type cannot be read back from the event.
    const struct {
        Q controlType;
        const char *controllType;
        Q reported;
    } cases[] = {
        {Q::RadioButton, "ButtonInput", Q::RadioButton}, {Q::DropDown, "ListInput", Q::DropDown},
        {Q::TextBox, "TextInput", Q::TextBox},           {Q::Grid, "Grid", Q::Grid},
        {Q::CalculatorGrid, "CalculatorGrid", Q::CalculatorGrid}, {Q::MultiImage, "MultiImage", Q::MultiImage},
        {Q::MultiSelect, "", Q::RadioButton},            {Q::CheckBox, "", Q::RadioButton},
    };
    for (const auto &c : cases) {
        // No question is attached, so the control type must come from the constructor's own
        // argument.
        const ProcessguideChatEvent event("e", "Linje", std::nullopt, std::nullopt, ChatEventPresentationType::OperatorMessageBubble, "e", DataType::String, c.controlType,
                                          false, true, nullptr);
        EXPECT_EQ(event.controllType, QString::fromLatin1(c.controllType));
        EXPECT_EQ(event.questionControlType(), c.reported);
    }
    // The event holds the question through a shared pointer to const, so copies can refer to the
    // same question without being able to change it.
    auto question = std::make_shared<const ProcessguideQuestion>(*ProcessguideQuestion::fromJson(radio("q", {"a"})));
    // Built without a content identifier and hidden. The first falls back to the message bubble's
    // view, checked next; the second gives the copy test below a value to change.
    const ProcessguideChatEvent event("q", "Linje", QStringList{"a"}, std::nullopt, ChatEventPresentationType::OperatorMessageBubble, "q", DataType::Date, Q::RadioButton,
                                      true, false, question);
    EXPECT_EQ(event.contentIdentifier, "SMSContentView");
    EXPECT_EQ(event.messageLines, QStringList{"Linje"});
    // The chat measures the question's text; a preset height clipped questions of two lines.
    EXPECT_FALSE(event.contentHeight);
    // None of these are constructor arguments, so a new event must leave them unset; the link to
    // the next question in particular is absent until it is given.
    EXPECT_FALSE(event.continuingEventId || event.embedableContent || event.embedableContentProvider || event.interfaceSettings);
    EXPECT_FALSE(event.isDisplayedOnce);
    // Copies are values of their own and keep the question.
    auto copy = std::dynamic_pointer_cast<ProcessguideChatEvent>(event.chatEvent());
    // chatEvent() returns the base type, and the cast shows that the copy is still a guide event
    // with its question data.
    ASSERT_TRUE(copy);
    // Showing the copy must not show the original, which was built hidden.
    copy->setVisible(true);
    EXPECT_FALSE(event.visible);
    // This compares pointers, so the copy must share the very same question object and not merely
    // an equal one.
    EXPECT_EQ(copy->question, question);
    EXPECT_EQ(copy->questionCode, "q");
    // A content identifier that is passed in wins over the message bubble's default.
    EXPECT_EQ(ProcessguideChatEvent("g", "", std::nullopt, QStringLiteral("Grid"), ChatEventPresentationType::Modal, "g", DataType::String, Q::Grid, false,
                                    true, nullptr).contentIdentifier, "Grid");
}

// The inherited way of building an event from JSON is closed for guide events and ends the
// process. The suffix DeathTest makes GoogleTest run this suite before the others.
TEST(ProcessguideChatEventDeathTest, ScriptObjectsAreNotPartOfTheType)
{
    // The statement runs in a child process, which must die with the given word in its error
    // output; the test process itself carries on.
    EXPECT_DEATH(ProcessguideChatEvent::fromJson(json(R"({"id": "q1"})")), "Unimplemented");
}
