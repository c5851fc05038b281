/*
 * Checks how chat scripts become events and actions, and how an event's content gets prepared.
 * JSON text goes through the json helper into a fromJson factory, which builds a record, returns
 * null, or ends the process when the presentation type is not a known kind. The action tests then
 * turn a customer's answer value into the text shown for it. The last tests feed one state machine
 * a series of inputs to show that its previous state does not matter, and check that a fetch
 * without a provider still completes.
 */
#include "ChatTestSupport.h"

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/ContentPreparationState.h"

#include <gtest/gtest.h>

using namespace ck;
using chattest::json;

TEST(ChatEventRecord, ReadsAScriptEventAndFallsBackToDefaults)
{
    // An empty id is accepted; only a missing or mistyped one is refused. The visible key has no
    // effect on an event, so it stays visible although the script says false.
    auto minimal = ChatEvent::fromJson(json(R"({"id": "", "presentationTypeId": 0, "visible": false})"));
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->id, QString());
    EXPECT_TRUE(minimal->messageLines.isEmpty());
    EXPECT_FALSE(minimal->actionIds);
    EXPECT_FALSE(minimal->continuingEventId);
    EXPECT_FALSE(minimal->contentIdentifier);
    EXPECT_EQ(minimal->controllType, QStringLiteral("ButtonInput"));
    EXPECT_FALSE(minimal->isMultiselect);
    EXPECT_EQ(minimal->dataType, DataType::String);
    EXPECT_TRUE(minimal->visible);
    EXPECT_FALSE(minimal->isDisplayedOnce);

    // In this raw literal the JSON parser turns \\n into a backslash and an n, and \n into a real
    // line break. The record then changes the two-character form into a line break too, so the
    // first two lines each hold one, while the backslash-t in the third stays as two characters.
    auto full = ChatEvent::fromJson(json(R"({"id": "q1", "presentationTypeId": 2,
        "messageLines": ["a\\nb", "c\nd", "e\\tf"], "actionIds": [], "continuingEventId": "",
        "contentIdentifier": "SingleInputButton", "controlType": "Grid", "isMultiselect": true,
        "dataType": "Integer",
        "interfaceSettings": {"inputLabelText": "L", "inputLabelPlaceholder": "P", "buttonText": "B", "x": "y"}})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->presentationType(), ChatEventPresentationType::Modal);
    EXPECT_EQ(full->messageLines, (QStringList{"a\nb", "c\nd", "e\\tf"}));
    // An empty list in the script is kept as present but empty, unlike the missing key above,
    // which leaves the optional unset. The empty continuingEventId follows the same rule.
    ASSERT_TRUE(full->actionIds);
    EXPECT_TRUE(full->actionIds->isEmpty());
    EXPECT_EQ(full->continuingEventId, QString());
    EXPECT_EQ(full->controllType, QStringLiteral("Grid"));
    EXPECT_TRUE(full->isMultiselect);
    EXPECT_EQ(full->dataType, DataType::Integer);
    ASSERT_TRUE(full->interfaceSettings);
    // The unknown key x is dropped, and the rest come out in sorted order rather than script
    // order.
    EXPECT_EQ(full->interfaceSettings->keys(), (QStringList{"buttonText", "inputLabelPlaceholder", "inputLabelText"}));
}

TEST(ChatEventRecord, MistypedKeys)
{
    struct Case {
        const char *json;
        bool builds;
    };
    // Each script breaks one thing that makes fromJson return null: a missing or mistyped id, a
    // type id given as text or as a fraction, an unknown dataType, or SingleInputButton settings
    // that hold one of their three texts and lack the others.
    const Case cases[] = {
        {R"({"presentationTypeId": 0})", false},
        {R"({"id": 3, "presentationTypeId": 0})", false},
        {R"({"id": "q", "presentationTypeId": "2"})", false},
        {R"({"id": "q", "presentationTypeId": 1.5})", false},
        {R"({"id": "q", "presentationTypeId": 0, "dataType": "Colour"})", false},
        {R"({"id": "q", "presentationTypeId": 0, "contentIdentifier": "SingleInputButton",
             "interfaceSettings": {"inputLabelText": "L"}})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatEvent::fromJson(json(c.json)) != nullptr, c.builds) << c.json;

    // Mistyped optional keys fall back to their defaults instead of refusing the event. One wrong
    // element discards the whole list, so "a" is lost along with the 1. The settings are complete
    // and well typed, yet stay unset for SMSContentView.
    auto event = ChatEvent::fromJson(json(R"({"id": "q", "presentationTypeId": 0, "messageLines": ["a", 1],
        "actionIds": [1], "controlType": 5, "isMultiselect": "true", "contentIdentifier": "SMSContentView",
        "interfaceSettings": {"inputLabelText": "L", "inputLabelPlaceholder": "P", "buttonText": "B"}})"));
    ASSERT_TRUE(event);
    EXPECT_TRUE(event->messageLines.isEmpty());
    EXPECT_FALSE(event->actionIds);
    EXPECT_EQ(event->controllType, QStringLiteral("ButtonInput"));
    EXPECT_FALSE(event->isMultiselect);
    EXPECT_FALSE(event->interfaceSettings);

    // A number among the settings drops them and keeps the event, whereas the incomplete but
    // well-typed settings in the last case above refuse it.
    auto numberInSettings = ChatEvent::fromJson(json(R"({"id": "q", "presentationTypeId": 0,
        "contentIdentifier": "SingleInputButton", "interfaceSettings": {"inputLabelText": 1}})"));
    ASSERT_TRUE(numberInSettings);
    EXPECT_FALSE(numberInSettings->interfaceSettings);
}

TEST(ChatEventRecord, DerivedValues)
{
    ChatEvent event;
    event.messageLines = {"Hei", "midt", "Hei"};
    EXPECT_EQ(event.messageText(), QStringLiteral("Hei\n\nmidt\n\nHei"));
    event.messageLines = {""};
    EXPECT_EQ(event.messageText(), QString());
    // Control names are matched case-sensitively, and an unmatched name gives None rather than a
    // failure.
    event.controllType = QStringLiteral("listinput");
    EXPECT_EQ(event.inputControlType(), ChatInputControllType::None);
    event.controllType = QStringLiteral("ListInput");
    EXPECT_EQ(event.inputControlType(), ChatInputControllType::ListInput);
    // A list that is present but empty counts as having no actions.
    event.actionIds = QStringList{};
    EXPECT_FALSE(event.hasActions());
    auto bubble = ChatEvent::answerBubble({"Ja"});
    EXPECT_EQ(bubble->id, QString());
    EXPECT_EQ(bubble->presentationType(), ChatEventPresentationType::UserAnswerBubble);
    EXPECT_EQ(bubble->contentHeight, 108.0);
    EXPECT_EQ(bubble->controllType, QStringLiteral("ButtonInput"));
}

TEST(ChatEventRecordDeathTest, PresentationTypeOutsideTheFourKinds)
{
    // A script is refused when it is read, not when the event comes to be shown.
    for (int raw : {4, -1}) {
        const QString script = QStringLiteral(R"({"id": "q7", "presentationTypeId": %1})").arg(raw);
        // The statement runs in a child process, so its death leaves this test running. The
        // expected text is a regular expression matched against the child's error output, hence
        // the escaped parentheses.
        EXPECT_DEATH(ChatEvent::fromJson(json(script.toUtf8().constData())),
                     qPrintable(QStringLiteral("No ChatEventPresentationType for raw value %1 \\(event \"q7\"\\)").arg(raw)));
    }
    // Numbers beyond the 64-bit range are refused as the numbers they are.
    const std::pair<QString, const char *> huge[] = {
        {QStringLiteral("1") + QString(123, QLatin1Char('0')), "1e\\+123"},
        {QStringLiteral("-1e300"), "-1e\\+300"},
    };
    // The first entry is a 1 followed by 123 zeros and must be reported as 1e+123. Narrowing it to
    // an integer before the check would report a different number.
    for (const auto &[raw, shown] : huge) {
        const QString script = QStringLiteral(R"({"id": "q7", "presentationTypeId": %1})").arg(raw);
        EXPECT_DEATH(ChatEvent::fromJson(json(script.toUtf8().constData())),
                     qPrintable(QStringLiteral("No ChatEventPresentationType for raw value %1 \\(event \"q7\"\\)").arg(QLatin1String(shown))));
    }
    for (int raw : {0, 1, 2, 3}) {
        const QString script = QStringLiteral(R"({"id": "q", "presentationTypeId": %1})").arg(raw);
        auto event = ChatEvent::fromJson(json(script.toUtf8().constData()));
        ASSERT_TRUE(event) << raw;
        EXPECT_EQ(rawValue(event->presentationType()), raw);
    }
}

TEST(ChatEventActions, AnswerTextByKind)
{
    // The last entry has no value and is skipped, so three of the four remain. Two entries may
    // share a value, as "1" does here.
    auto list = ListInputAction::fromJson(json(R"({"id": "l", "title": "Liste", "values": [
        {"label": "En", "value": "1"}, {"label": "To", "value": "2"}, {"label": "Igjen", "value": "1"},
        {"label": "uten verdi"}]})"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->values().size(), 3u);
    // The answer follows the order of the list, not of the selection, and takes each entry whose
    // value was chosen: "1" matches both En and Igjen, "2" matches To. An unknown value adds
    // nothing, and a plain string in place of a string list gives an empty text.
    EXPECT_EQ(list->answerText(QStringList{"2", "1"}), QStringLiteral("En\nTo\nIgjen"));
    EXPECT_EQ(list->answerText(QStringList{"9"}), QString());
    EXPECT_EQ(list->answerText(QStringLiteral("1")), QString());

    auto text = TextInputAction::fromJson(json(R"({"id": "t", "title": "Skriv"})"));
    EXPECT_EQ(text->answerText(QStringLiteral("hei")), QStringLiteral("hei"));
    EXPECT_EQ(text->answerText(42), QString());

    auto button = ButtonInputAction::fromJson(json(R"({"id": "b", "title": "Ja", "value": "yes"})"));
    // A button answers with its title whatever it is passed; the value to submit is read
    // separately through value().
    EXPECT_EQ(button->answerText(QStringLiteral("anything")), QStringLiteral("Ja"));
    EXPECT_EQ(button->value(), QVariant(QStringLiteral("yes")));

    EXPECT_FALSE(ChatEventAction::fromJson(json(R"({"id": "x", "title": 3})")));
    auto plain = ChatEventAction::fromJson(json(R"({"id": "x", "title": "X"})"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->trailingEventId);
    EXPECT_TRUE(plain->visible);
    EXPECT_FALSE(plain->leadsToModalEvent);
}

TEST(ChatEventActions, MultiImageActionsReadTheCommonKeysOnly)
{
    auto minimal = MultiImageInputAction::fromJson(json(R"({"id": "q2-a1", "title": "Velg bilde", "values": ["ignored"]})"));
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->trailingEventId);
    EXPECT_FALSE(minimal->leadsToModalEvent);
    EXPECT_TRUE(minimal->visible);
    EXPECT_FALSE(minimal->actionCommandProvider);
    EXPECT_FALSE(minimal->validator);
    EXPECT_FALSE(minimal->commandHandOffAttributes.has_value());
    // The answer registration tells the kind by its type; a copy keeps it.
    const ChatEventActionPtr copy = minimal->clone();
    EXPECT_TRUE(std::dynamic_pointer_cast<MultiImageInputActionType>(copy));
    for (const QVariant &value : {QVariant(), QVariant(QStringLiteral("A1")), QVariant(3)})
        EXPECT_EQ(copy->answerText(value), QStringLiteral("Velg bilde"));

    auto modal = MultiImageInputAction::fromJson(json(R"({"id": "a", "title": "T", "trailingEventId": "q3", "leadsToModalEvent": true})"));
    EXPECT_EQ(modal->trailingEventId, QStringLiteral("q3"));
    EXPECT_TRUE(modal->leadsToModalEvent);
    // The text "true" is not converted to a boolean, so the flag keeps its default.
    EXPECT_FALSE(MultiImageInputAction::fromJson(json(R"({"id": "a", "title": "T", "leadsToModalEvent": "true"})"))->leadsToModalEvent);
    EXPECT_FALSE(MultiImageInputAction::fromJson(json(R"({"id": "a"})")));
    EXPECT_FALSE(MultiImageInputAction::fromJson(json(R"({"id": 7, "title": "T"})")));
}

namespace {
class StubProvider : public EmbedableContentProvider {
public:
    void prepareContent(ContentCompletion completion) override { completion(nullptr, std::nullopt); }
};
} // namespace

TEST(ContentPreparation, TransitionsDependOnlyOnTheInput)
{
    using S = EmbedaleContentPreperationState;
    auto withProvider = std::make_shared<ChatEvent>();
    withProvider->embedableContentProvider = std::make_shared<StubProvider>();
    // The content is set on a clone so that withProvider itself stays without any; the two events
    // must differ in just that for the transitions below.
    auto prepared = std::static_pointer_cast<ChatEvent>(withProvider->clone());
    prepared->embedableContent = std::make_shared<TextContent>(PlaceholderMap{}, std::nullopt);

    S machine;
    EXPECT_EQ(machine.state(), S::initialState());
    EXPECT_EQ(S::initialState(), S::State::AwaitingContent);

    // A failure is fed in before any preparation has begun, and is still accepted. std::get throws
    // if the machine answers with another kind of command, which fails the test.
    auto failed = machine.transition(S::FailedToPrepareEmbedableContent{EmbedableContentProviderError::failedToProvideContent("x"), withProvider});
    EXPECT_EQ(machine.state(), S::State::PreparingContentFailed);
    EXPECT_EQ(std::get<S::HandePreparingEmbedableContentFailed>(failed).error.description(), QStringLiteral("x"));

    auto prepare = machine.transition(S::RecievedEvent{withProvider});
    EXPECT_EQ(machine.state(), S::State::PreparingContent);
    EXPECT_TRUE(std::holds_alternative<S::PrepareEmbedableContent>(prepare));

    // The event already carries content, so the machine goes straight to display even though it
    // was in PreparingContent.
    auto display = machine.transition(S::RecievedEvent{prepared});
    EXPECT_EQ(machine.state(), S::State::ContentPrepared);
    EXPECT_EQ(std::get<S::DisplayEvent>(display).embedableContent, prepared->embedableContent);

    // Null content is a valid result: the event is displayed without any instead of being treated
    // as failed.
    auto empty = machine.transition(S::EmbedableContentPrepared{nullptr, withProvider});
    EXPECT_EQ(machine.state(), S::State::ContentPrepared);
    EXPECT_EQ(std::get<S::DisplayEvent>(empty).embedableContent, nullptr);
}

TEST(ContentPreparation, FetchWithoutProviderCompletesAtOnce)
{
    ChatEvent event;
    bool called = false;
    // The completion must run before the call returns, because the flag is checked right after it.
    event.fetchEmbedableContent([&](EmbedableContentPtr content, OptionalError error) {
        called = true;
        EXPECT_FALSE(content);
        EXPECT_FALSE(error);
    });
    EXPECT_TRUE(called);
}
